// Between the parts of the emulated PC: what one part tells another, and
// the parts' own resets, which pc_reset calls in order.
#pragma once
#include <cstdint>

#include "platform/host.h"
#include "platform/pc/pc_probes.h"

// The program polled a device or the clock (a loop that never idles still
// lets time pass).
void pc_note_poll();
// The program polled the keyboard or the mouse: the next idle waits for input.
void pc_note_input_poll();
// Whether it did since the last call (idle takes it).
bool pc_take_input_poll();
// A BIOS video service or video memory is in use: the host hears of it once a run.
void pc_note_screen_use();

// Video memory without telling the host (for hosts presenting the screen).
uint8_t* pc_video_memory_peek(uint16_t segment);

// The CRT status port's next reading.
uint8_t pc_crt_status_read();

PcStats& pc_stats_mutable();

void pc_timer_reset();
uint8_t pc_timer_in(uint16_t port);
void pc_timer_out(uint16_t port, uint8_t value);

void bios_video_reset();
void bios_keyboard_reset();
void bios_time_reset(uint32_t start_ticks);
void mousedrv_power_on();
void dos_console_reset();
// Closes every DOS handle, ends every search, forgets the disk transfer area.
void dos_files_reset();
