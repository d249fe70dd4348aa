// The mouse driver (int 33h) of the emulated PC, in pixels of a 640 x 200
// virtual screen. With no driver, vector 33h is 0000:0000.
#pragma once
#include <cstdint>

uint16_t mousedrv_reset();   // 00h: FFFFh when installed; pointer hidden
void mousedrv_get_state(uint16_t* x, uint16_t* y, uint16_t* buttons);   // 03h: bit 0 left, 1 right, 2 middle
void mousedrv_set_pos(uint16_t x, uint16_t y);                          // 04h
void mousedrv_set_hrange(uint16_t a, uint16_t b);                       // 07h: limits in either order
void mousedrv_set_vrange(uint16_t a, uint16_t b);                       // 08h
void mousedrv_set_ratio(uint16_t h_mickeys, uint16_t v_mickeys);        // 0Fh: mickeys per 8 pixels

// For hosts: motion in mickeys and the buttons held.
void mousedrv_motion(int dx_mickeys, int dy_mickeys);
void mousedrv_buttons(uint16_t bits);

// The driver's entry, what vector 33h holds when a driver is installed.
void mousedrv_entry();
