// The key strings of the terminal's own terminfo entry, by capability name
// (codes above KEY_MAX differ from one entry to the next, names do
// not), added to the decoder over its built-in xterm and VT220 dialects.
#pragma once

class TermDecoder;

// Needs the terminal started (its terminfo entry loaded).
void term_add_terminfo_keys(TermDecoder& decoder);

// Whether the terminal named by TERM shows colours, asked of its
// entry without touching the terminal (before the screen starts).
bool term_has_colours();
