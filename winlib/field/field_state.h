// The field editor's records and state, shared by its modules (not by its
// callers: they see only fld_define, fld_read and fld_last_key).
#pragma once
#include <cstddef>
#include <cstdint>

#include "mxwin.h"

constexpr int fld_max_fields = 128;

struct fld_field {
    char* buffer;            // the caller's text; receives the result
    char* text;              // the working copy, length + 1 bytes from the heap
    const char* templ;       // may be none
    uint16_t templ_length;   // template characters that govern positions (none past the field)
    bool numeric;            // a template of '#' and '.' exactly as long as the text
    int point;               // the template's first '.', or -1
    fld_pick_fn pick;        // may be none
    fld_check_fn check;      // may be none
    uint8_t width;           // screen columns shown, never more than length
    uint16_t length;         // the field's fixed number of positions
    uint8_t column, row;     // 0-based screen place of the first position
    uint8_t attribute;
    uint16_t first_visible;   // position shown in the first column
};

struct fld_editor {
    fld_field fields[fld_max_fields];
    uint8_t count;     // fields in the form
    uint8_t current;   // may pass the last field when the input is left downwards
    uint16_t cursor;   // position in the current field
    uint16_t last_key;
    uint8_t insert_mode;   // 0 overwrite, FFh insert; kept from one input to the next
    bool edited;
    bool cancelled;
    bool running;
    bool form_closed;
    bool typed_last;   // a character was just stored on the field's last position
};
extern fld_editor fld_state;

// The heap for the working copies; tests put a failing one in its place.
extern void* (*fld_heap_take)(size_t bytes);

// What an editing operation tells the loop.
enum fld_outcome { fld_go_on, fld_end_input };
// What a move to the next field came to.
enum fld_move { fld_moved, fld_refused, fld_ended };

inline fld_field& fld_cur() { return fld_state.fields[fld_state.current]; }

// Templates (templates.cpp).
char fld_template_char(const fld_field& f, int pos);   // 0 past the template or the field
bool fld_is_literal(const fld_field& f, int pos);
int fld_accept(char picture, uint8_t c);                  // the character as stored, or -1
void fld_set_template(fld_field& f, const char* templ);   // after the length is known
void fld_put_literals(fld_field& f);
int fld_segment_end(const fld_field& f, int pos);   // next literal position at or after pos, or length

// Numbers (normalize.cpp): rewrite a numeric field's text as an aligned number,
// reading the positions before part_end (all of them when part_end is 0).
void fld_normalize(fld_field& f, int part_end);
void fld_normalize_if_edited();   // the current field, the part before the cursor

// Drawing (fields.cpp).
void fld_show();
void fld_draw(fld_field& f, int* cursor);

// The loop's own steps (edit_loop.cpp).
bool fld_check();   // true: the cursor may leave the field
fld_outcome fld_type_char(uint8_t c);
fld_outcome fld_skip_literals();   // move right while the cursor stands on a literal

// Key-table operations (edit_keys.cpp, edit_moves.cpp, edit_words.cpp, edit_delete.cpp).
using fld_operation = fld_outcome (*)();
fld_operation fld_key_operation(uint16_t key);   // none for a typed character
fld_outcome fld_cancel();
fld_outcome fld_leave();
fld_outcome fld_other_key();
fld_outcome fld_pick();
fld_outcome fld_insert_toggle();
fld_outcome fld_prev_field();
fld_move fld_next_field_move();
fld_outcome fld_next_field();
fld_outcome fld_enter();
fld_move fld_right_move();
fld_outcome fld_right();
fld_outcome fld_left();
fld_outcome fld_home();
fld_outcome fld_end();
fld_outcome fld_word_left();
fld_outcome fld_word_right();
fld_outcome fld_delete_char();
fld_outcome fld_backspace();
fld_outcome fld_delete_word();
fld_outcome fld_clear_to_end();
