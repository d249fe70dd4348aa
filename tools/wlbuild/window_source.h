// The text source of one window: a person edits it, wlbuild turns it into
// a screen image record.
//
//   # comment
//   window MX2ASC          name: up to 8 characters, upper-cased
//   at 22 6                column and row of the top-left cell, from 0
//   size 36 13             width and height
//   legend f 1F            an attribute character and its attribute (hex)
//   encoding raw           optional, full screens only: store the cells raw
//   cells
//   <height lines of UTF-8, PC characters; short lines are padded with
//    blanks; U+2400 stands for the character 00h>
//   attributes             or "attributes hex"
//   <height lines: one legend character per cell, or two hex digits>
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Window {
    std::string name;
    int column = 0, row = 0, width = 0, height = 0;
    bool raw = false;             // kept raw although it could be encoded
    std::vector<uint8_t> cells;   // character, attribute; row by row
};

// Parses a source; false with a message (naming the file and line) on error.
bool parse_source(const std::string& text, const std::string& file, Window& window, std::string& error);

// The source of a window: attributes by a legend, or as hex digits.
std::string format_source(const Window& window, bool hex_attributes);

// A window name as the library holds it: upper case, 1 to 8 characters that
// a window name may hold. False with a message otherwise.
bool normal_window_name(const std::string& name, std::string& normal, std::string& error);
