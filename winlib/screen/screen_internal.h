// Between the modules of the screen layer.
#pragma once
#include <cstdint>

#include "mxwin.h"
#include "winlib/screen/screen_trace.h"

constexpr int scr_columns = 80;
constexpr int scr_rows = 25;
constexpr int scr_cells = scr_columns * scr_rows;

extern const ScrTrace* scr_trace;   // the observer, or nullptr

inline void scr_trace_cell(scr_pos pos, uint16_t cell) {
    if (scr_trace && scr_trace->cell) scr_trace->cell(pos, cell);
}
inline void scr_trace_pause() {
    if (scr_trace && scr_trace->pause) scr_trace->pause();
}

// A 1-based rectangle as the application passes it (only the low byte of
// each value counts), made 0-based. False when it is reversed or leaves the
// screen: such a rectangle is drawn nowhere.
struct ScrRect {
    int left, top, right, bottom;
};
bool scr_rect_from_user(int left, int top, int right, int bottom, ScrRect* rect);
