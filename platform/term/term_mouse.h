// xterm mouse reports, decoded without a terminal: the SGR form
// (ESC [ < b ; x ; y M/m) and the X10 form (ESC [ M b x y), and the motion
// between two reports in the mouse driver's mickeys.
#pragma once
#include <cstdint>

struct TermMouseReport {
    int column = 0, row = 0;   // 0-based cell under the pointer
    uint16_t buttons = 0;      // driver bits held after the report: 1 left, 2 right, 4 middle
    int wheel = 0;             // -1 a step up, 1 a step down
};

// One report; `held` carries the buttons from one report to the next (the
// reports name one button each). False for a report that cannot be a cell.
bool term_mouse_sgr(int b, int x, int y, bool release, uint16_t& held, TermMouseReport& out);
bool term_mouse_x10(uint8_t b, uint8_t x, uint8_t y, uint16_t& held, TermMouseReport& out);

// A terminal cell of pointer motion is this many mickeys on either axis.
constexpr int term_mickeys_per_cell = 16;

// The previous report's cell; the first report moves nothing.
struct TermMouseTrack {
    bool known = false;
    int column = 0, row = 0;
};
void term_mouse_motion(TermMouseTrack& track, const TermMouseReport& report, int* dx_mickeys,
                       int* dy_mickeys);

// What the terminal is asked to report: nothing (the keyboard alone),
// presses with the motion while a button is held, or all motion.
enum class TermMouseMode : uint8_t { off, buttons, motion };

// From MX2ASC_MOUSE ("off", "buttons" or "motion"; anything else counts as
// unset). Unset, it is motion, except under GNU screen (term_under_screen):
// screen holds back a lone ESC while the mouse is reported, and Escape must
// act at once.
TermMouseMode term_mouse_mode(const char* setting, const char* sty, const char* term, const char* tmux);
