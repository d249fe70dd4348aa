// The BIOS time of day (int 1Ah) and the timer interrupt handler that counts it.
#include "platform/bios.h"
#include "platform/hardware.h"
#include "platform/pc/pc_internal.h"

namespace {

// Ticks in a day: 1,193,182 / 65,536 a second for 24 hours.
constexpr uint32_t ticks_per_day = 0x1800B0;

struct TimeOfDay {
    uint32_t ticks = 0;
    bool midnight = false;
};

TimeOfDay time_of_day;

}   // namespace

void bios_time_reset(uint32_t start_ticks) {
    time_of_day = TimeOfDay{};
    time_of_day.ticks = start_ticks % ticks_per_day;
}

// The midnight flag is given once: reading it clears it.
uint32_t bios_tick_count(bool* midnight) {
    pc_note_poll();
    if (midnight) *midnight = time_of_day.midnight;
    time_of_day.midnight = false;
    return time_of_day.ticks;
}

void bios_timer_handler() {
    if (++time_of_day.ticks >= ticks_per_day) {
        time_of_day.ticks = 0;
        time_of_day.midnight = true;
    }
    // The user timer hook, when a program installed one.
    if (far_handler user = pc_get_vector(0x1C)) user();
    pc_out(0x20, 0x20);
}
