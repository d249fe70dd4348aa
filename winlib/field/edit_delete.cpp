// Deleting and clearing within a field; each marks the text as edited.
#include <cstring>

#include "winlib/field/field_state.h"

namespace {

// The segment's characters after the cursor move one left; characters past
// the next literal position stay where they are.
void delete_at_cursor() {
    FldField& f = fld_cur();
    int end = fld_segment_end(f, fld_state.cursor);
    if (end <= fld_state.cursor) return;   // on a literal: nothing of the segment to delete
    int at = fld_state.cursor;
    std::memmove(f.text + at, f.text + at + 1, static_cast<size_t>(end - at - 1));
    f.text[end - 1] = ' ';
}

bool only_blanks_from(const FldField& f, int pos) {
    for (int i = pos; i < f.length; ++i)
        if (f.text[i] != ' ') return false;
    return true;
}

}   // namespace

FldOutcome fld_delete_char() {
    delete_at_cursor();
    fld_state.edited = true;
    return fld_go_on;
}

FldOutcome fld_backspace() {
    if (fld_left() == fld_end_input) return fld_end_input;
    return fld_delete_char();
}

FldOutcome fld_delete_word() {
    FldField& f = fld_cur();
    if (fld_state.cursor >= f.length) return fld_go_on;
    int n = fld_segment_end(f, fld_state.cursor) - fld_state.cursor;
    int done = 0;
    if (f.text[fld_state.cursor] != ' ')
        for (; done < n && f.text[fld_state.cursor] != ' '; ++done) delete_at_cursor();
    if (done < n && f.text[fld_state.cursor] == ' ' && !only_blanks_from(f, fld_state.cursor))
        for (; done < n && f.text[fld_state.cursor] == ' '; ++done) delete_at_cursor();
    fld_state.edited = true;
    return fld_go_on;
}

FldOutcome fld_clear_to_end() {
    FldField& f = fld_cur();
    int at = fld_state.cursor;
    if (at < f.length) std::memset(f.text + at, ' ', static_cast<size_t>(f.length - at));
    fld_put_literals(f);
    fld_state.edited = true;
    return fld_go_on;
}
