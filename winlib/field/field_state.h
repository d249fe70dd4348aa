// The field editor's records and state, shared by its modules (not by its
// callers: they see only fld_define, fld_read and fld_last_key).
#pragma once
#include <cstddef>
#include <cstdint>

#include "mxwin.h"

constexpr int fld_max_fields = 128;

struct FldField {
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

struct FldEditor {
    FldField fields[fld_max_fields];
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
extern FldEditor fld_state;

// The heap for the working copies; tests put a failing one in its place.
extern void* (*fld_heap_take)(size_t bytes);

// What an editing operation tells the loop.
enum FldOutcome { fld_go_on, fld_end_input };
// What a move to the next field came to.
enum FldMove { fld_moved, fld_refused, fld_ended };

inline FldField& fld_cur() { return fld_state.fields[fld_state.current]; }

// Templates (templates.cpp).
char fld_template_char(const FldField& f, int pos);   // 0 past the template or the field
bool fld_is_literal(const FldField& f, int pos);
int fld_accept(char picture, uint8_t c);                 // the character as stored, or -1
void fld_set_template(FldField& f, const char* templ);   // after the length is known
void fld_put_literals(FldField& f);
int fld_segment_end(const FldField& f, int pos);   // next literal position at or after pos, or length

// Numbers (normalize.cpp): rewrite a numeric field's text as an aligned number,
// reading the positions before part_end (all of them when part_end is 0).
void fld_normalize(FldField& f, int part_end);
void fld_normalize_if_edited();   // the current field, the part before the cursor

// Drawing (fields.cpp).
void fld_show();
void fld_draw(FldField& f, int* cursor);

// The loop's own steps (edit_loop.cpp).
bool fld_check();   // true: the cursor may leave the field
FldOutcome fld_type_char(uint8_t c);
FldOutcome fld_skip_literals();   // move right while the cursor stands on a literal
// A cursor past the field's last position goes to it, and left off the
// literals there: the cursor never rests on one.
void fld_limit_cursor();

// Key-table operations (edit_keys.cpp, edit_moves.cpp, edit_words.cpp, edit_delete.cpp).
using fld_operation = FldOutcome (*)();
fld_operation fld_key_operation(uint16_t key);   // none for a typed character
FldOutcome fld_cancel();
FldOutcome fld_leave();
FldOutcome fld_other_key();
FldOutcome fld_pick();
FldOutcome fld_insert_toggle();
FldOutcome fld_prev_field();
FldMove fld_next_field_move();
FldOutcome fld_next_field();
FldOutcome fld_enter();
FldMove fld_right_move();
FldOutcome fld_right();
FldOutcome fld_left();
FldOutcome fld_home();
FldOutcome fld_end();
FldOutcome fld_word_left();
FldOutcome fld_word_right();
FldOutcome fld_delete_char();
FldOutcome fld_backspace();
FldOutcome fld_delete_word();
FldOutcome fld_clear_to_end();
