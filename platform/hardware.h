// The emulated PC's hardware: video memory, I/O ports, the interrupt flag
// and vector table, the timer's clock, and idle.
//
// Ports modelled:
//   20h        interrupt controller: 20h (or 60h) written acknowledges the interrupt in service
//   40h, 42h   timer channel 0 and 2 counts (low byte, then high byte; read back running or latched)
//   43h        timer control (36h: channel 0 mode 3; B6h: channel 2 mode 3)
//   61h        speaker gate (bits 0 and 1)
//   3DAh       colour adapter status: bit 0 toggles on every read (retrace)
#pragma once
#include <cstdint>

// A far code address in the vector table; 0000:0000 is nullptr.
using far_handler = void (*)();

// The timer's input clock: 1,193,182 cycles a second.
constexpr uint32_t pc_timer_hz = 1193182;

// Video memory of the colour (B800h) and monochrome (B000h) adapters:
// 4,096 bytes each, the 80 x 25 screen in the first 4,000. Any other
// segment gives nullptr.
uint8_t* pc_video_memory(uint16_t segment);

uint8_t pc_in(uint16_t port);
void pc_out(uint16_t port, uint8_t value);

void pc_cli();
void pc_sti();
bool pc_interrupts_enabled();

// The raw vector table (DOS functions 35h and 25h go through these).
far_handler pc_get_vector(uint8_t number);
void pc_set_vector(uint8_t number, far_handler handler);

// Cycles of the timer's input clock since the machine was reset.
uint64_t pc_now();

// Every wait loop of the runtime calls this each time round, as a PC
// program halts until the next interrupt: the host lets time pass until the
// next timer interrupt or until input arrives, and due interrupts are
// delivered (when the interrupt flag is set). Only here does the timer
// interrupt; a loop that polls the keyboard, the mouse or the clock without
// idling is idled for every 4,096 polls, as time passes for a busy processor.
void pc_idle();
