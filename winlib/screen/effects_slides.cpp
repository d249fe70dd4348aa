// The effects that open the window from its middle column and the ones
// that slide it in: they draw columns cell by cell, and the pushing and
// sliding ones move what the window covers out of its way first.
#include "winlib/screen/effects.h"

namespace {

enum { move_up, move_down, move_left, move_right };

// Columns from the middle outwards, two a side per step; with `push` the
// cells beside the gap are pushed out over the window's edges first.
void eff_columns_from_middle(bool push) {
    int w = eff_width, last_row = eff_height - 1;
    int k = w / 2;
    if (w % 2 == 1) eff_draw_column(k, eff_left + k);
    for (int c = k; c > 0; c -= 2) {
        int shift = c == 1 ? 1 : 2;
        if (push) eff_move(0, 0, last_row, c - 1, move_left, shift);
        eff_draw_column(c - 1, eff_left + c - 1);
        eff_draw_column(c - 2, eff_left + c - 2);
        if (push) eff_move(0, w - c, last_row, w - 1, move_right, shift);
        eff_draw_column(w - c + 1, eff_left + w - c + 1);
        eff_draw_column(w - c, eff_left + w - c);
        eff_delay();
    }
}

}   // namespace

void eff_columns_out() { eff_columns_from_middle(false); }
void eff_columns_push_out() { eff_columns_from_middle(true); }

void eff_slide_right() {
    for (int i = 1; i <= eff_width; i++) {
        eff_move(0, 0, eff_height - 1, eff_width - 1, move_right, 1);
        eff_draw_column(eff_width - i, eff_left);
        eff_delay();
    }
}

void eff_slide_left() {
    for (int i = 1; i <= eff_width; i++) {
        eff_move(0, 0, eff_height - 1, eff_width - 1, move_left, 1);
        eff_draw_column(i - 1, eff_left + eff_width - 1);
        eff_delay();
    }
}

void eff_slide_up() {
    for (int i = 1; i <= eff_height; i++) {
        eff_move(0, 0, eff_height - 1, eff_width - 1, move_up, 1);
        eff_draw_row_at(i - 1, eff_top + eff_height - 1);
        eff_delay();
    }
}

void eff_slide_down() {
    for (int i = 1; i <= eff_height; i++) {
        eff_move(0, 0, eff_height - 1, eff_width - 1, move_down, 1);
        eff_draw_row_at(eff_height - i, eff_top);
        eff_delay();
    }
}
