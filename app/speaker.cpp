// The speaker: one tone on timer channel 2, and the error window's alert.
#include "app/converter.h"
#include "platform/bios.h"
#include "platform/hardware.h"

void snd_tone(uint16_t frequency, uint16_t ticks) {
    // The divisor must fit channel 2's 16 bits.
    if (frequency < 18) return;
    // 1,175,552 rather than the timer's clock: every tone is about 1.5 % high.
    uint16_t divisor = static_cast<uint16_t>(0x0011F000u / frequency);
    pc_out(0x43, 0xB6);   // channel 2, low then high byte, square wave
    pc_out(0x42, static_cast<uint8_t>(divisor));
    pc_out(0x42, static_cast<uint8_t>(divisor >> 8));
    pc_out(0x61, pc_in(0x61) | 0x03);
    for (uint16_t t = 0; t < ticks; ++t) {
        // Until the tick count's low word changes: the first tick is short.
        uint16_t start = static_cast<uint16_t>(bios_tick_count());
        while (static_cast<uint16_t>(bios_tick_count()) == start) pc_idle();
    }
    pc_out(0x61, pc_in(0x61) & ~0x03);
}

void snd_alert() {
    static const uint16_t tones[] = {880, 660, 880, 660};
    for (uint16_t frequency : tones) snd_tone(frequency, 1);
}
