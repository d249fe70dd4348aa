// The effects that draw whole rows or whole columns in turn: wipes,
// interlaced rows and blinds.
#include "winlib/screen/effects.h"

void eff_rows_down() {
    for (int r = 0; r < eff_height; r++) {
        eff_draw_row(r);
        eff_delay();
    }
}

void eff_rows_up() {
    for (int r = eff_height - 1; r >= 0; r--) {
        eff_draw_row(r);
        eff_delay();
    }
}

void eff_columns_right() {
    for (int c = 0; c < eff_width; c++) {
        eff_draw_column(c, eff_left + c);
        eff_delay();
    }
}

void eff_columns_left() {
    for (int c = eff_width - 1; c >= 0; c--) {
        eff_draw_column(c, eff_left + c);
        eff_delay();
    }
}

namespace {

// Three passes of rows, each a first row and a step; a pass with no row
// inside the image still pauses.
void eff_interlace(const int (&passes)[3][2]) {
    for (const auto& pass : passes) {
        eff_draw_rows_every(pass[0], pass[1]);
        eff_delay();
    }
}

void eff_blinds(int first, int last, int k) {
    int step = first <= last ? 1 : -1;
    for (int j = first;; j += step) {
        eff_draw_columns_every(j, k);
        eff_delay();
        if (j == last) break;
    }
}

}   // namespace

void eff_interlace_a() { eff_interlace({{3, 4}, {0, 2}, {1, 4}}); }
void eff_interlace_b() { eff_interlace({{1, 4}, {0, 2}, {3, 4}}); }

void eff_blinds8_right() { eff_blinds(0, 7, 8); }
void eff_blinds8_left() { eff_blinds(7, 0, 8); }
void eff_blinds4_right() { eff_blinds(0, 3, 4); }
void eff_blinds4_left() { eff_blinds(3, 0, 4); }
