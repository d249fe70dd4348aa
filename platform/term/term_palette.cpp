// The PC's sixteen colours, as the colour adapter shows them (colour 6 is
// brown, not dark yellow), matched to the 256-colour palette.
#include "platform/term/term_palette.h"

#include <initializer_list>

namespace {
// Turns PC text attributes and cursor shapes into terminal styles. With 256 colours, each half of
// the attribute goes through a nearest-match search of the xterm palette; with fewer,
// term_curses_colour picks the number. Monochrome attributes become bold, underline, reverse or
// invisible instead.
constexpr uint32_t pc_rgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Needs index 16 or more, as a lower one would index level[] below zero. 130 is cube 114, levels
// 3, 1, 0: 175, 95, 0.
uint32_t xterm_rgb(int index) {
    constexpr int level[6] = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        uint32_t grey = static_cast<uint32_t>(8 + 10 * (index - 232));
        return grey << 16 | grey << 8 | grey;
    }
    int cube = index - 16;
    return static_cast<uint32_t>(level[cube / 36] << 16 | level[cube / 6 % 6] << 8 | level[cube % 6]);
}

long distance(uint32_t a, uint32_t b) {
    long total = 0;
    for (int shift : {16, 8, 0}) {
        // Signed, so a smaller channel in a gives a negative difference, not a wrapped one.
        long d = static_cast<long>(a >> shift & 0xFF) - static_cast<long>(b >> shift & 0xFF);
        total += d * d;
    }
    return total;
}
}   // namespace

int term_colour_256(int pc) {
    uint32_t want = pc_rgb[pc & 15];
    int best = 16;
    // Strictly less, so a tie keeps the lower index. Colour 7 (170 per channel) lands on grey 248
    // (168), not on the cube's 175.
    for (int index = 17; index < 256; ++index)
        if (distance(xterm_rgb(index), want) < distance(xterm_rgb(best), want)) best = index;
    return best;
}

TermStyle term_colour_style(uint8_t attribute, int colours) {
    TermStyle style;
    int fg = attribute & 15, bg = attribute >> 4 & 7;
    style.blink = attribute & 0x80;
    if (colours >= 256) {
        style.fg = term_colour_256(fg);
        style.bg = term_colour_256(bg);
    } else if (colours >= 16) {
        style.fg = term_curses_colour(fg);
        style.bg = term_curses_colour(bg);
    } else {
        // Eight colours: bit 3 becomes bold, so 0x1E is bold 6 on 1.
        style.fg = term_curses_colour(fg & 7);
        style.bg = term_curses_colour(bg);
        style.bold = fg & 8;
    }
    return style;
}

TermStyle term_mono_style(uint8_t attribute) {
    TermStyle style;
    int fg = attribute & 7, bg = attribute >> 4 & 7;
    style.blink = attribute & 0x80;
    style.bold = attribute & 0x08;
    if (fg == 0 && bg == 0)
        style.invisible = true;
    else if (fg == 0 && bg == 7)
        style.reverse = true;
    else if (fg == 1)
        style.underline = true;
    return style;
}

TermCursor term_cursor_of_shape(uint16_t shape) {
    int start = shape >> 8, end = shape & 0x1F;
    if (start & 0x20) return TermCursor::hidden;
    start &= 0x1F;
    // 0x0607 is an underline (6 > 7 / 2), 0x0007 a block.
    return start <= end / 2 || start > end ? TermCursor::block : TermCursor::underline;
}
