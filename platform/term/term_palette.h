// PC text attributes as terminal styles, and the cursor's shapes, without
// a terminal. PC colour numbers run blue-green-red in bits 0-2; curses runs
// red-green-blue, so bits 0 and 2 swap.
#pragma once
#include <cstdint>

constexpr int term_curses_colour(int pc) { return (pc & 0xA) | (pc & 1) << 2 | (pc & 4) >> 2; }

// The index of the xterm 256-colour palette (16..255, the part every such
// terminal agrees on) nearest to PC colour `pc` (0..15, brown included).
int term_colour_256(int pc);

struct TermStyle {
    int fg = 7, bg = 0;   // terminal colour numbers (unused on monochrome)
    bool bold = false, blink = false, underline = false, reverse = false, invisible = false;
};

// A colour attribute on a terminal of `colours` colours: 256 (the nearest
// indices), 16 (bright foregrounds as colours 8-15), 8 (bright as bold).
// Bit 7 is blink, as on the PC, so backgrounds are 0-7.
TermStyle term_colour_style(uint8_t attribute, int colours);

// An attribute of the monochrome adapter: invisible (00h, 08h, 80h, 88h),
// reverse (foreground 0 on background 7), underline (foreground 1),
// otherwise normal; bit 3 bright, bit 7 blink.
TermStyle term_mono_style(uint8_t attribute);

enum class TermCursor : uint8_t { hidden, underline, block };
// The BIOS shape (start line << 8 | end line): start bit 5 hides it; a
// cursor starting in the upper half of its lines is a block.
TermCursor term_cursor_of_shape(uint16_t shape);
