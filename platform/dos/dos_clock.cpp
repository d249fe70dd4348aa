// DOS time of day (function 2Ch), from the BIOS tick count.
#include "platform/bios.h"
#include "platform/dos.h"

// The day's ticks scaled to hundredths of a day, truncating, as DOS does:
// the clock so steps by about 5.5 hundredths at a time.
void dos_get_time(uint8_t* hour, uint8_t* minute, uint8_t* second, uint8_t* hundredth) {
    constexpr uint64_t ticks_per_day = 0x1800B0, hundredths_per_day = 8640000;
    uint64_t ticks = bios_tick_count();
    uint64_t h = ticks * hundredths_per_day / ticks_per_day;
    if (hour) *hour = static_cast<uint8_t>(h / 360000);
    if (minute) *minute = static_cast<uint8_t>(h / 6000 % 60);
    if (second) *second = static_cast<uint8_t>(h / 100 % 60);
    if (hundredth) *hundredth = static_cast<uint8_t>(h % 100);
}
