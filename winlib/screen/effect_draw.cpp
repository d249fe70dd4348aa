// The drawing units of the display effects: rows and runs as block moves,
// columns and single cells through the synchronised cell write, and moves
// of part of the window. Every unit keeps to the image and the window.
#include "winlib/screen/effects.h"

namespace {

const uint8_t* eff_image_at(int r, int c) { return img_buffer + (r * eff_width + c) * 2; }

bool eff_in_image(int r, int c) { return r >= 0 && r < eff_height && c >= 0 && c < eff_width; }

}   // namespace

EffFrame eff_frame() {
    EffFrame f;
    f.hh = (eff_height + 1) / 2;
    f.hw = (eff_width + 1) / 2;
    // A frame keeps roughly the window's proportions: S columns a side for
    // every row at the top and the bottom.
    if (eff_height >= eff_width) {
        f.s = 1;
    } else {
        int q = eff_width / eff_height, r = eff_width % eff_height;
        f.s = r >= eff_height / 2 ? q + 1 : q;
    }
    return f;
}

uint16_t eff_image_cell(int r, int c) {
    const uint8_t* cell = eff_image_at(r, c);
    return static_cast<uint16_t>(cell[0] | cell[1] << 8);
}

void eff_draw_row(int r) { eff_draw_row_at(r, eff_top + r); }

void eff_draw_row_at(int r, int screen_row) {
    if (r < 0 || r >= eff_height) return;
    scr_put_cells(scr_at(screen_row, eff_left), eff_width, eff_image_at(r, 0));
}

void eff_draw_column(int c, int screen_column) {
    if (c < 0 || c >= eff_width) return;
    for (int r = 0; r < eff_height; r++)
        scr_put_cell(scr_at(eff_top + r, screen_column), eff_image_cell(r, c));
}

void eff_draw_cell(int r, int c) {
    if (!eff_in_image(r, c)) return;
    scr_put_cell(scr_at(eff_top + r, eff_left + c), eff_image_cell(r, c));
}

void eff_draw_run(int r, int c, int n) {
    if (n > eff_width - c) n = eff_width - c;
    if (n <= 0 || !eff_in_image(r, c)) return;
    scr_put_cells(scr_at(eff_top + r, eff_left + c), n, eff_image_at(r, c));
}

void eff_draw_row_head(int r, int n, scr_pos place) {
    if (n > eff_width) n = eff_width;
    if (n <= 0 || r < 0 || r >= eff_height) return;
    scr_put_cells(place, n, eff_image_at(r, 0));
}

void eff_draw_row_tail(int r, int n, scr_pos place) {
    if (n > eff_width) n = eff_width;
    if (n <= 0 || r < 0 || r >= eff_height) return;
    scr_put_cells(place, n, eff_image_at(r, eff_width - n));
}

void eff_draw_rows_every(int r0, int k) {
    for (int r = r0; r < eff_height; r += k) eff_draw_row(r);
}

void eff_draw_columns_every(int c0, int k) {
    for (int c = c0; c < eff_width; c += k) eff_draw_column(c, eff_left + c);
}

void eff_move(int top, int left, int bottom, int right, int direction, int count) {
    scr_scroll(eff_top + top, eff_left + left, eff_top + bottom, eff_left + right, direction, count);
}
