// Video memory on the terminal through ncursesw: CP437 glyphs, PC
// attributes as colours (or as the monochrome adapter's styles), the
// cursor's shape and place. An 80 x 25 screen sits at the top left of a
// larger terminal; a smaller one shows a notice until it is enlarged.
#pragma once
#include <cstdint>
#include <string>

#include "platform/term/term_mouse.h"

struct TermDisplayState;

class TermDisplay {
public:
    TermDisplay();
    ~TermDisplay();
    TermDisplay(const TermDisplay&) = delete;
    TermDisplay& operator=(const TermDisplay&) = delete;

    // Takes over the terminal (raw input, no echo, colours, the keypad in
    // application mode, Alt as ESC, the mouse reports `mouse` asks for and
    // focus reports); false with `error` set when it cannot be used.
    // `colour` false shows attributes as the monochrome adapter does.
    bool start(bool colour, TermMouseMode mouse, std::string* error);
    bool started() const;
    // The locale's codeset is UTF-8 (known once started): every CP437
    // glyph as itself; otherwise the frames as the terminal's line drawing
    // and the rest as the nearest ASCII.
    bool utf8() const;

    // Shows the 4,000 bytes of `cells` and the cursor when anything changed
    // since the last call (everything after a resize).
    void present(const uint8_t* cells, uint16_t cursor_shape, int cursor_row, int cursor_column);
    // The terminal's size changed: take the new size and draw it all again.
    void resized();
    void bell();
    // Gives the terminal back as it was (modes off, normal screen).
    void stop();

private:
    TermDisplayState* state_;
};
