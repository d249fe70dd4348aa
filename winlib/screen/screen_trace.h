// An observer of the screen, for tests: every cell that the cell operations
// write (in the order they write them, a moved cell with the value it took
// from its source), and every pause of a display effect. No observer is set
// in the program; each hook costs one test of a pointer.
#pragma once
#include <cstdint>

#include "mxwin.h"

struct ScrTrace {
    void (*cell)(scr_pos pos, uint16_t cell);   // may be null
    void (*pause)();                            // may be null
};

// nullptr removes the observer; runtime_reset() removes it too.
void scr_set_trace(const ScrTrace* trace);
