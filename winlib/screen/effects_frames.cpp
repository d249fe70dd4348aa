// The frame effects: the explode, and the rings that grow out of the
// window's middle or close in on it. A frame grows by one row at the top
// and the bottom and by S columns at each side per step.
#include "winlib/screen/effects.h"

namespace {

int eff_max0(int x) { return x > 0 ? x : 0; }

// The ring with margins v (rows) and h (columns), drawn in place: top edge,
// the two sides row by row, bottom edge. Its right side is S columns wide,
// or S - 1 where S would pass the image's right edge.
void eff_draw_ring(int v, int h, const EffFrame& f) {
    int w = eff_width;
    int n = 2 * (f.hw - h) < w ? 2 * (f.hw - h) : w;
    eff_draw_run(v, h, n);
    int x = w - h - f.s + (w % 2);
    int m = x + f.s > w ? f.s - 1 : f.s;
    for (int y = v + 1; y <= eff_height - v - 2; y++) {
        eff_draw_run(y, h, f.s);
        eff_draw_run(y, x, m);
    }
    eff_draw_run(eff_height - 1 - v, h, n);
}

}   // namespace

// The image's four quarters start at the middle and travel out to their
// places; where they overlap the one drawn later stays.
void eff_explode() {
    EffFrame f = eff_frame();
    int e = eff_width % 2 == 0 ? 1 : 0;
    int last = eff_height - 1;
    int v = f.hh, h = f.hw;
    while (v != 0 || h != 0) {
        h = eff_max0(h - f.s);
        v = eff_max0(v - 1);
        int head = f.hw - h, tail = f.hw - h + e;
        for (int i = v; i <= f.hh - 1; i++) {
            eff_draw_row_head(i - v, head, scr_at(eff_top + i, eff_left + h));
            eff_draw_row_head(last - i + v, head, scr_at(eff_top + last - i, eff_left + h));
            eff_draw_row_tail(i - v, tail, scr_at(eff_top + i, eff_left + f.hw - 1));
            eff_draw_row_tail(last - i + v, tail, scr_at(eff_top + last - i, eff_left + f.hw - 1));
        }
        eff_delay();
    }
}

void eff_open_centre() {
    EffFrame f = eff_frame();
    int v = f.hh, h = f.hw;
    while (v != 0 || h != 0) {
        h = eff_max0(h - f.s);
        v = eff_max0(v - 1);
        eff_draw_ring(v, h, f);
        eff_delay();
    }
}

// Puts a background back: rings from the edges inwards, then the middle
// that no ring reached at once.
void eff_close_centre() {
    if (eff_height > 1 && eff_width > 1) {
        EffFrame f = eff_frame();
        for (int v = 0, h = 0; v <= f.hh && h <= f.hw - f.s; v++, h += f.s) {
            eff_draw_ring(v, h, f);
            eff_delay();
        }
    }
    eff_speed = 0;
    eff_rows_down();
}
