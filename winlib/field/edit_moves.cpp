// Moving the cursor within a field and between the fields of the form.
#include "winlib/field/field_state.h"

namespace {

int last_position() { return fld_cur().length - 1; }

// Left off literal positions; position 0 stops it even on a literal.
void back_off_literals() {
    while (fld_state.cursor > 0 && fld_is_literal(fld_cur(), fld_state.cursor)) --fld_state.cursor;
}

}   // namespace

void fld_limit_cursor() {
    if (fld_state.cursor <= last_position()) return;
    fld_state.cursor = static_cast<uint16_t>(last_position());
    back_off_literals();
}

FldOutcome fld_prev_field() {
    if (!fld_check()) return fld_go_on;
    if (fld_state.current == 0) return fld_end_input;
    --fld_state.current;
    fld_state.edited = false;
    return fld_go_on;   // the cursor keeps its position until the field is drawn
}

FldMove fld_next_field_move() {
    if (!fld_check()) return fld_refused;
    ++fld_state.current;
    fld_state.edited = false;
    if (fld_state.current >= fld_state.count) return fld_ended;
    fld_limit_cursor();
    return fld_moved;
}

FldOutcome fld_next_field() { return fld_next_field_move() == fld_ended ? fld_end_input : fld_go_on; }

FldOutcome fld_enter() {
    FldMove m = fld_next_field_move();
    fld_state.cursor = 0;   // also when refused: back to the start of the same field
    return m == fld_ended ? fld_end_input : fld_go_on;
}

// One position right and on over literal positions; from the last position
// into the next field.
FldMove fld_right_move() {
    for (;;) {
        if (fld_state.cursor >= last_position()) {
            // Only a refusal keeps the cursor; leaving the last field
            // puts it on position 0 as moving into the next one does.
            FldMove m = fld_next_field_move();
            if (m == fld_refused) return m;
            fld_state.cursor = 0;
            if (m == fld_ended) return m;
        } else {
            ++fld_state.cursor;
        }
        if (!fld_is_literal(fld_cur(), fld_state.cursor)) return fld_moved;
        fld_normalize_if_edited();
    }
}

FldOutcome fld_right() { return fld_right_move() == fld_ended ? fld_end_input : fld_go_on; }

FldOutcome fld_left() {
    if (fld_state.cursor > 0) {
        uint16_t from = fld_state.cursor;
        --fld_state.cursor;
        back_off_literals();
        // Ending on a literal at position 0 is being at position 0.
        if (fld_state.cursor > 0 || !fld_is_literal(fld_cur(), 0)) return fld_go_on;
        fld_state.cursor = from;
    }
    if (!fld_check()) return fld_go_on;
    if (fld_state.current == 0) return fld_end_input;
    // The edits were the other field's: carried over, they would have this
    // field's number normalized on leaving though nothing in it changed.
    --fld_state.current;
    fld_state.edited = false;
    fld_state.cursor = static_cast<uint16_t>(last_position());
    back_off_literals();
    return fld_go_on;
}

FldOutcome fld_home() {
    fld_state.cursor = 0;
    return fld_go_on;
}

FldOutcome fld_end() {
    const FldField& f = fld_cur();
    int end = f.length;
    while (end > 0 && f.text[end - 1] == ' ') --end;
    fld_state.cursor = static_cast<uint16_t>(end);
    fld_limit_cursor();
    return fld_go_on;
}
