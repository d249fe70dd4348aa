// The editing loop: keys to operations, typed characters, and the copy
// back into the caller's buffers.
#include <cstring>

#include "winlib/field/field_state.h"

bool fld_check() {
    fld_normalize_if_edited();
    FldField& f = fld_cur();
    if (!f.check) return true;
    return f.check(f.text, fld_state.current) != 0;
}

// Move right off a literal position, as often as it takes; a refused move
// leaves the cursor where it is rather than asking again for ever.
FldOutcome fld_skip_literals() {
    if (fld_state.current < fld_state.count) fld_limit_cursor();
    while (fld_state.current < fld_state.count && fld_is_literal(fld_cur(), fld_state.cursor)) {
        fld_normalize_if_edited();
        uint8_t field = fld_state.current;
        uint16_t cursor = fld_state.cursor;
        FldMove m = fld_right_move();
        if (m == fld_ended) return fld_end_input;
        if (m == fld_refused || (fld_state.current == field && fld_state.cursor == cursor)) break;
    }
    return fld_go_on;
}

namespace {

// A '.' typed on a '#' position of a numeric field.
FldOutcome type_point() {
    FldField& f = fld_cur();
    uint8_t field = fld_state.current;
    FldOutcome r;
    if (f.point >= 0) {
        fld_normalize_if_edited();
        const void* dot = std::memchr(f.text, '.', f.length);
        fld_state.cursor = static_cast<uint16_t>(dot ? static_cast<const char*>(dot) - f.text : f.point);
        r = fld_right();
    } else {
        // The '.' ends the number and moves on; it is not typed into the next field.
        r = fld_next_field();
    }
    // Edited, unless the point took the cursor into another field: that
    // field's number has not changed.
    if (fld_state.current == field) fld_state.edited = true;
    return r;
}

void insert_room(FldField& f, int pos) {
    int end = fld_segment_end(f, pos);
    if (end - pos > 1) std::memmove(f.text + pos + 1, f.text + pos, static_cast<size_t>(end - pos - 1));
}

}   // namespace

FldOutcome fld_type_char(uint8_t c) {
    FldField& f = fld_cur();
    char picture = fld_template_char(f, fld_state.cursor);
    if (f.numeric && c == '.' && picture == '#') return type_point();
    int stored = fld_accept(picture, c);   // literal positions take nothing
    if (stored < 0) {
        snd_bell();
        return fld_go_on;
    }
    if (fld_state.insert_mode) insert_room(f, fld_state.cursor);
    f.text[fld_state.cursor] = static_cast<char>(stored);
    fld_show();
    fld_state.edited = true;
    fld_state.typed_last = fld_state.cursor == f.length - 1;
    FldOutcome r = fld_right();
    fld_state.typed_last = false;
    return r;
}

int fld_read(int first_field, int first_position) {
    if (fld_state.running || fld_state.count == 0) return 0;
    fld_state.running = true;
    cursor_show();
    if (fld_state.insert_mode) cursor_block();

    int first = static_cast<int8_t>(first_field & 0xFF);
    if (first < 0 || first >= fld_state.count) first = fld_state.count - 1;
    // Edits left unnormalized by an earlier input belong to the field it
    // ended in; starting elsewhere, they are not this field's.
    if (first != fld_state.current) fld_state.edited = false;
    fld_state.current = static_cast<uint8_t>(first);
    fld_state.cursor = static_cast<uint16_t>(first_position);
    fld_state.cancelled = false;

    // Pointer motion then comes as the diamond keys, the buttons as Enter,
    // Escape and F1.
    mouse_set_range(0, 3, 0, 3);
    mouse_set_ratio(16, 32);

    FldOutcome r = fld_skip_literals();
    while (r == fld_go_on) {
        fld_show();
        fld_state.last_key = wait_event();
        fld_operation op = fld_key_operation(fld_state.last_key);
        if (op) {
            r = op();
            if (r == fld_go_on) r = fld_skip_literals();
        } else {
            r = fld_type_char(static_cast<uint8_t>(fld_state.last_key & 0xFF));
            bool on_literal =
                fld_state.current < fld_state.count && fld_is_literal(fld_cur(), fld_state.cursor);
            if (r == fld_go_on && on_literal) r = fld_right();
            fld_state.last_key = 0;
        }
    }

    fld_state.running = false;
    fld_state.form_closed = true;
    if (fld_state.current >= fld_state.count) fld_state.current = static_cast<uint8_t>(fld_state.count - 1);
    if (!fld_state.cancelled) {
        for (int i = 0; i < fld_state.count; ++i)
            std::memcpy(fld_state.fields[i].buffer, fld_state.fields[i].text, fld_state.fields[i].length);
    } else {
        fld_show();
    }
    cursor_restore();
    cursor_show();
    return 0;
}
