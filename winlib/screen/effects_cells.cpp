// The effects that draw single cells: the dissolve and the diagonal sweeps.
#include "winlib/screen/effects.h"

namespace {

// 1553 and 2000 have no common factor, so v runs through every cell of a
// full screen exactly once, in the same scattered order every time.
constexpr int dissolve_multiplier = 1553, dissolve_cells = 2000, dissolve_row = 80, dissolve_pause_every = 16;

// The diagonal r + c = d, from its upper right end down to the left.
void eff_draw_antidiagonal(int d) {
    int r = d - (eff_width - 1);
    for (r = r < 0 ? 0 : r; r < eff_height && r <= d; r++) eff_draw_cell(r, d - r);
}

// The diagonal c - r = d, from its upper left end down to the right.
void eff_draw_diagonal(int d) {
    for (int r = d < 0 ? -d : 0; r < eff_height && r + d < eff_width; r++) eff_draw_cell(r, r + d);
}

}   // namespace

void eff_dissolve() {
    for (int k = dissolve_cells; k >= 1; k--) {
        int v = dissolve_multiplier * k % dissolve_cells;
        int r = v / dissolve_row, c = v % dissolve_row;
        if (r >= eff_height || c >= eff_width) continue;   // and its pause with it
        eff_draw_cell(r, c);
        if (k % dissolve_pause_every == 0) eff_delay();
    }
}

void eff_diagonal_tl() {
    for (int d = 0; d <= eff_width + eff_height - 2; d++) {
        eff_draw_antidiagonal(d);
        eff_delay();
    }
}

void eff_diagonal_br() {
    for (int d = eff_width + eff_height - 2; d >= 0; d--) {
        eff_draw_antidiagonal(d);
        eff_delay();
    }
}

void eff_diagonal_bl() {
    for (int d = -(eff_height - 1); d <= eff_width - 1; d++) {
        eff_draw_diagonal(d);
        eff_delay();
    }
}

void eff_diagonal_tr() {
    for (int d = eff_width - 1; d >= -(eff_height - 1); d--) {
        eff_draw_diagonal(d);
        eff_delay();
    }
}
