// The effect timer: while a window is shown the system timer interrupts
// four times as often, so that the pauses between an effect's steps come
// in steps of about 13.7 ms; every fourth tick still goes to the handler
// that was there before, which keeps the BIOS time of day at its rate.
#include "platform/dos.h"
#include "platform/hardware.h"
#include "winlib/reset.h"
#include "winlib/screen/effects.h"
#include "winlib/screen/screen_internal.h"

namespace {

constexpr uint8_t timer_vector = 0x08;
constexpr uint16_t pic_port = 0x20, timer_control_port = 0x43, timer0_port = 0x40;
constexpr uint8_t pic_end_of_interrupt = 0x20;
constexpr uint8_t timer0_square_wave = 0x36;   // channel 0, low then high byte, mode 3
constexpr uint16_t fast_count = 0x4000;        // 16384: four times the standard rate
constexpr uint16_t standard_count = 0;         // taken as 65536
constexpr uint8_t tick_divider = 4;

// Shared with eff_tick, which runs as an interrupt handler: every poll must
// read them anew.
volatile uint8_t eff_tick_flag = 0;
volatile uint8_t eff_tick_count = 0;
// Written before eff_tick is installed; eff_tick only reads it.
far_handler eff_saved_vector = nullptr;

void eff_timer_count(uint16_t count) {
    pc_out(timer_control_port, timer0_square_wave);
    pc_out(timer0_port, static_cast<uint8_t>(count));
    pc_out(timer0_port, static_cast<uint8_t>(count >> 8));
}

}   // namespace

void eff_timer_start() {
    eff_saved_vector = dos_get_vector(timer_vector);
    eff_timer_count(fast_count);
    eff_tick_count = tick_divider;
    dos_set_vector(timer_vector, eff_tick);
}

void eff_timer_stop() {
    eff_timer_count(standard_count);
    dos_set_vector(timer_vector, eff_saved_vector);
}

void eff_tick() {
    // The saved handler gets the processor flags of the interrupt's entry.
    bool entry_enabled = pc_interrupts_enabled();
    pc_sti();
    eff_tick_flag = 0xFF;
    eff_tick_count = static_cast<uint8_t>(eff_tick_count - 1);
    if (eff_tick_count == 0 && eff_saved_vector) {
        eff_tick_count = tick_divider;
        if (!entry_enabled) pc_cli();
        eff_saved_vector();   // acknowledges the interrupt itself
        return;
    }
    if (eff_tick_count == 0) eff_tick_count = tick_divider;
    pc_out(pic_port, pic_end_of_interrupt);
}

// The first wait ends at the next tick, whenever it comes: a pause lasts
// between speed - 1 and speed tick periods.
void eff_delay() {
    if (eff_speed == 0) return;
    scr_trace_pause();
    for (int i = 0; i < eff_speed; i++) {
        eff_tick_flag = 0;
        while (eff_tick_flag == 0) pc_idle();
    }
}

void eff_timer_reset() {
    eff_tick_flag = 0;
    eff_tick_count = 0;
    eff_saved_vector = nullptr;
}
