// The terminal host's mouse motion and reporting, glyphs without UTF-8,
// colours and cursor shapes.
#include <gtest/gtest.h>

#include "platform/term/term_glyphs.h"
#include "platform/term/term_mouse.h"
#include "platform/term/term_palette.h"
#include "tests/support/cases.h"

// Checks the conversions between the PC's view of mouse and screen and what a terminal offers,
// mostly as tables of inputs and expected results. The mouse tests cover motion, which depends on
// the report before, and the choice of reporting mode from the environment. The rest go from PC
// character codes, colour attributes and cursor shapes to what a terminal can show. Only the
// motion test carries state from one row to the next, so the order of its steps matters; the other
// tables can be reordered freely.
TEST(TermMouse, MotionBetweenReportsInMickeys) {
    // Remembers the last place between calls, so the one object must serve the whole sequence of
    // steps.
    TermMouseTrack track;
    struct Step {
        int column, row, dx, dy;
    };
    // Each cell counts 16 in both directions: from 10,5 to 12,4 is 2 columns and -1 row, giving 32
    // and -16; from 12,4 to 0,24 gives -192 and 320.
    const Step steps[] = {
        {10, 5, 0, 0},   // the first report only tells where the pointer is
        {12, 4, 32, -16},
        {12, 4, 0, 0},
        {0, 24, -192, 320},
    };
    for (const Step& step : steps) {
        TermMouseReport report;
        report.column = step.column;
        report.row = step.row;
        // Starting from 99, which no step expects, proves that both values are written even when
        // the motion is zero.
        int dx = 99, dy = 99;
        term_mouse_motion(track, report, &dx, &dy);
        EXPECT_EQ(dx, step.dx) << step.column << "," << step.row;
        EXPECT_EQ(dy, step.dy) << step.column << "," << step.row;
    }
}

// The order of precedence is a known setting first, then a non-empty STY, then a TERM of screen.
// That last one counts only without tmux, which may also use such a TERM, while STY turns the
// mouse off even inside tmux.
TEST(TermMouse, WhatTheTerminalIsAskedToReport) {
    struct Case {
        const char* what;
        const char *setting, *sty, *term, *tmux;
        TermMouseMode mode;
    };
    const Case cases[] = {
        {"unset: all motion", nullptr, nullptr, "xterm-256color", nullptr, TermMouseMode::motion},
        {"off", "off", nullptr, "xterm", nullptr, TermMouseMode::off},
        {"buttons", "buttons", nullptr, "xterm", nullptr, TermMouseMode::buttons},
        {"motion", "motion", nullptr, "xterm", nullptr, TermMouseMode::motion},
        {"anything else is unset", "on", nullptr, "xterm", nullptr, TermMouseMode::motion},
        {"GNU screen by STY", nullptr, "1234.pts-0.host", "xterm", nullptr, TermMouseMode::off},
        {"GNU screen by TERM", nullptr, nullptr, "screen.xterm-256color", nullptr, TermMouseMode::off},
        {"tmux with a TERM of screen", nullptr, nullptr, "screen-256color", "/tmp/tmux-0/default,1,0",
         TermMouseMode::motion},
        {"tmux inside GNU screen", nullptr, "1234.pts-0.host", "tmux-256color", "/tmp/tmux-0/default,1,0",
         TermMouseMode::off},
        {"the setting wins under GNU screen", "motion", "1234.pts-0.host", "screen", nullptr,
         TermMouseMode::motion},
        {"an empty STY is no screen", nullptr, "", "xterm", nullptr, TermMouseMode::motion},
    };
    for_each_case(
        cases, [](const Case& c) { EXPECT_EQ(term_mouse_mode(c.setting, c.sty, c.term, c.tmux), c.mode); });
}

// Whatever the code, the plain substitute must be printable, or it could act as a control
// character on the terminal.
TEST(TermGlyphs, WithoutUtf8) {
    for (int code = 0; code < 256; ++code) {
        TermNarrowGlyph glyph = term_narrow_glyph(static_cast<uint8_t>(code));
        EXPECT_TRUE(glyph.ascii >= 0x20 && glyph.ascii <= 0x7E) << code;
        // Printable ASCII must come through unchanged; 7Fh is left out because it has a glyph on
        // the PC, shown as '^'.
        if (code >= 0x20 && code < 0x7F) {
            EXPECT_EQ(glyph.ascii, code);
        }
    }
    struct Case {
        uint8_t code;
        // acs is the letter of the VT100 line-drawing set, with 0 where that set has no match;
        // ascii is the fallback without it.
        char acs, ascii;
    };
    // Double and single lines share a drawing letter but may differ in plain text: CDh and C4h are
    // both 'q', yet become '=' and '-'.
    const Case cases[] = {
        {0xCD, 'q', '='}, {0xC4, 'q', '-'}, {0xBA, 'x', '|'}, {0xB3, 'x', '|'}, {0xC9, 'l', '+'},
        {0xBB, 'k', '+'}, {0xC8, 'm', '+'}, {0xBC, 'j', '+'}, {0xCC, 't', '+'}, {0xB9, 'u', '+'},
        {0xD1, 'w', '+'}, {0xCF, 'v', '+'}, {0xC5, 'n', '+'}, {0xB1, 'a', '#'}, {0xDB, '0', '#'},
        {0xDF, 0, '#'},   {0x1A, '+', '>'}, {0x1B, ',', '<'}, {0x18, '-', '^'}, {0x19, '.', 'v'},
        {0x82, 0, 'e'},   {0x8E, 0, 'A'},   {0xE1, 0, 'B'},   {0xF8, 'f', 'o'}, {0x00, 0, ' '},
        {0xFF, 0, ' '},   {0x07, 0, '*'},   {0x7F, 0, '^'},
    };
    for_each_case(
        cases, [](const Case& c) { return hex_label(c.code, 2); },
        [](const Case& c) {
            TermNarrowGlyph glyph = term_narrow_glyph(c.code);
            EXPECT_EQ(glyph.acs, c.acs);
            EXPECT_EQ(glyph.ascii, c.ascii);
        });
}

// The PC has blue in bit 0 and red in bit 2, and curses has them the other way round: 1 becomes 4,
// and 14 (8+6) becomes 11 (8+3). The 256-colour values come from the colour cube, 16 + 36r + 6g +
// b, so brown is 16 + 36*3 + 6 = 130, or from the grey ramp, as 248 and 240 do.
TEST(TermPalette, PcColoursAsTerminalColours) {
    struct Case {
        int pc, curses, xterm256;
    };
    const Case cases[] = {
        {0, 0, 16},  {1, 4, 19},  {2, 2, 34},  {4, 1, 124},   {6, 3, 130},   // brown, not dark yellow
        {7, 7, 248}, {8, 8, 240}, {9, 12, 63}, {14, 11, 227}, {15, 15, 231},
    };
    for_each_case(
        cases, [](const Case& c) { return "PC colour " + std::to_string(c.pc); },
        [&](const Case& c) {
            EXPECT_EQ(term_curses_colour(c.pc), c.curses);
            EXPECT_EQ(term_colour_256(c.pc), c.xterm256);
        });
}

// The low four bits are the foreground, bits 4 to 6 the background. With 8 colours a bright
// foreground loses its 8 and turns bold: 1Eh has foreground 14, which becomes 6 and then 3 in
// curses order.
TEST(TermPalette, AttributesAsStyles) {
    struct Case {
        uint8_t attribute;
        int colours;
        int fg, bg;
        bool bold, blink;
    };
    const Case cases[] = {
        {0x0F, 256, 231, 16, false, false},   // the bar: bright white on black
        {0x17, 256, 248, 19, false, false}, {0x17, 16, 7, 4, false, false},
        {0x1E, 16, 11, 4, false, false},    {0x1E, 8, 3, 4, true, false},   // bright foreground as bold
        {0x9F, 16, 15, 4, false, true},   // bit 7 blinks, the background stays 1
        {0x71, 8, 4, 7, false, false},
    };
    for_each_case(
        cases, [](const Case& c) { return hex_label(c.attribute, 2) + " on " + std::to_string(c.colours); },
        [&](const Case& c) {
            TermStyle style = term_colour_style(c.attribute, c.colours);
            EXPECT_EQ(style.fg, c.fg);
            EXPECT_EQ(style.bg, c.bg);
            EXPECT_EQ(style.bold, c.bold);
            EXPECT_EQ(style.blink, c.blink);
        });
}

// Bits 3 and 7 give bold and blink apart from the rest, so 88h is bold, blinking and still
// invisible, because what remains is 00h. A remainder of 01h underlines and 70h reverses.
TEST(TermPalette, MonochromeAttributes) {
    struct Case {
        uint8_t attribute;
        bool bold, blink, underline, reverse, invisible;
    };
    const Case cases[] = {
        {0x07, false, false, false, false, false}, {0x0F, true, false, false, false, false},
        {0x70, false, false, false, true, false},  {0xF0, false, true, false, true, false},
        {0x01, false, false, true, false, false},  {0x09, true, false, true, false, false},
        {0x00, false, false, false, false, true},  {0x88, true, true, false, false, true},
    };
    for_each_case(cases, [&](const Case& c) {
        TermStyle style = term_mono_style(c.attribute);
        EXPECT_EQ(style.bold, c.bold);
        EXPECT_EQ(style.blink, c.blink);
        // The cast is needed because a uint8_t would be printed as a character, even with
        // std::hex.
        EXPECT_EQ(style.underline, c.underline) << std::hex << int(c.attribute);
        EXPECT_EQ(style.reverse, c.reverse) << std::hex << int(c.attribute);
        EXPECT_EQ(style.invisible, c.invisible) << std::hex << int(c.attribute);
    });
}

// The high byte holds the first scan line and the low byte the last: 0607h covers the bottom two
// lines, 000Dh begins at the top and is a block. Bit 5 of the high byte hides the cursor whatever
// the lines say, as in 200Dh.
TEST(TermPalette, CursorShapes) {
    struct Case {
        uint16_t shape;
        TermCursor cursor;
    };
    const Case cases[] = {
        {0x0607, TermCursor::underline}, {0x0C0D, TermCursor::underline}, {0x000D, TermCursor::block},
        {0x0007, TermCursor::block},     {0x2000, TermCursor::hidden},    {0x200D, TermCursor::hidden},
    };
    for_each_case(
        cases, [](const Case& c) { return hex_label(c.shape); },
        [&](const Case& c) {
            EXPECT_EQ(static_cast<int>(term_cursor_of_shape(c.shape)), static_cast<int>(c.cursor));
        });
}
