// Between the display effects, their drawing units, their timer and
// win_show. The image being shown lies expanded in img_buffer.
#pragma once
#include <cstdint>

#include "mxwin.h"

// The window being drawn: 0-based left column and top row, width and
// height of the image; the speed of this call (effect 23 sets it to 0).
extern int eff_left, eff_top, eff_width, eff_height;
extern uint8_t eff_speed;

// The effect timer: the system timer at four times its rate while a
// window is shown, and the pause between two steps of an effect.
void eff_timer_start();
void eff_timer_stop();
void eff_tick();
void eff_delay();

// The frame effects' half height, half width and horizontal step.
struct EffFrame {
    int hh, hw, s;
};
EffFrame eff_frame();

// Drawing units. Image cell (r, c) is element r * W + c of img_buffer.
uint16_t eff_image_cell(int r, int c);
void eff_draw_row(int r);                         // image row r at its own place
void eff_draw_row_at(int r, int screen_row);      // image row r at another screen row
void eff_draw_column(int c, int screen_column);   // image column c, cell by cell, top down
void eff_draw_cell(int r, int c);                 // one cell at its own place
void eff_draw_run(int r, int c, int n);           // cells (r, c) .. (r, c + n - 1) at their own place
void eff_draw_row_head(int r, int n, scr_pos place);
void eff_draw_row_tail(int r, int n, scr_pos place);
void eff_draw_rows_every(int r0, int k);
void eff_draw_columns_every(int c0, int k);
// A move of part of the window (rows and columns counted in the window).
void eff_move(int top, int left, int bottom, int right, int direction, int count);

// The 24 effects, by number.
void eff_rows_down();          // 0
void eff_columns_out();        // 1
void eff_columns_push_out();   // 2
void eff_slide_right();        // 3
void eff_slide_left();         // 4
void eff_slide_up();           // 5
void eff_slide_down();         // 6
void eff_explode();            // 7
void eff_interlace_a();        // 8
void eff_interlace_b();        // 9
void eff_dissolve();           // 10
void eff_diagonal_tl();        // 11
void eff_diagonal_br();        // 12
void eff_diagonal_bl();        // 13
void eff_diagonal_tr();        // 14
void eff_columns_right();      // 15
void eff_columns_left();       // 16
void eff_rows_up();            // 17
void eff_blinds8_right();      // 18
void eff_blinds8_left();       // 19
void eff_blinds4_right();      // 20
void eff_blinds4_left();       // 21
void eff_open_centre();        // 22
void eff_close_centre();       // 23
