// CP437 glyphs for a terminal whose locale is not UTF-8: the frames and the
// few other glyphs the terminal's line-drawing set has (ncurses' ACS
// characters, named by their letter in the VT100 graphics set), and the
// nearest ASCII character for every code. Double lines become single ones.
#pragma once
#include <cstdint>

struct TermNarrowGlyph {
    char acs;     // the ACS letter ('q' a horizontal line ...), or 0
    char ascii;   // a printable ASCII character, used without ACS
};

TermNarrowGlyph term_narrow_glyph(uint8_t code);
