// Mouse reports as tmux and xterm send them in modes 1003 (all motion) and
// 1006 (SGR coordinates), with the X10 form for terminals without SGR.
#include "platform/term/term_mouse.h"

#include <cstring>

#include "platform/term/term_keys.h"

namespace {
// The report's button number (0 left, 1 middle, 2 right) as a driver bit.
constexpr uint16_t driver_bit[3] = {1, 4, 2};

// Bit 5 (32) marks motion; a motion report is read like a press of its buttons.
constexpr int wheel_flag = 64, extra_buttons = 128;

// Shared by both forms: `none` is button number 3, which in X10 is also
// the release of whichever button was held. Wheels hold nothing; their
// steps up and down are numbers 0 and 1 (2 and 3 are sideways).
void apply(int b, bool release, uint16_t& held, int& wheel) {
    wheel = 0;
    if (b & extra_buttons) return;   // buttons 8-11
    if (b & wheel_flag) {
        if (!release && (b & 3) < 2) wheel = (b & 3) == 0 ? -1 : 1;
        return;
    }
    int number = b & 3;
    if (number == 3) {
        // Motion with no button, or an X10 release: nothing is held now. A
        // release the terminal lost is mended here by the next motion.
        held = 0;
        return;
    }
    if (release)
        held = static_cast<uint16_t>(held & ~driver_bit[number]);
    else
        held = static_cast<uint16_t>(held | driver_bit[number]);
}
}   // namespace

bool term_mouse_sgr(int b, int x, int y, bool release, uint16_t& held, TermMouseReport& out) {
    if (b < 0 || x < 1 || y < 1) return false;
    apply(b, release, held, out.wheel);
    out.column = x - 1;
    out.row = y - 1;
    out.buttons = held;
    return true;
}

bool term_mouse_x10(uint8_t b, uint8_t x, uint8_t y, uint16_t& held, TermMouseReport& out) {
    if (b < 32 || x < 33 || y < 33) return false;
    apply(b - 32, false, held, out.wheel);
    out.column = x - 33;
    out.row = y - 33;
    out.buttons = held;
    return true;
}

void term_mouse_motion(TermMouseTrack& track, const TermMouseReport& report, int* dx_mickeys,
                       int* dy_mickeys) {
    *dx_mickeys = track.known ? (report.column - track.column) * term_mickeys_per_cell : 0;
    *dy_mickeys = track.known ? (report.row - track.row) * term_mickeys_per_cell : 0;
    track = {true, report.column, report.row};
}

TermMouseMode term_mouse_mode(const char* setting, const char* sty, const char* term, const char* tmux) {
    struct Named {
        const char* name;
        TermMouseMode mode;
    };
    constexpr Named settings[] = {
        {"off", TermMouseMode::off},
        {"buttons", TermMouseMode::buttons},
        {"motion", TermMouseMode::motion},
    };
    if (setting)
        for (const Named& named : settings)
            if (std::strcmp(setting, named.name) == 0) return named.mode;
    return term_under_screen(sty, term, tmux) ? TermMouseMode::off : TermMouseMode::motion;
}
