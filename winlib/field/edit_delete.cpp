// Deleting and clearing within a field; each marks the text as edited.
#include <cstring>

#include "winlib/field/field_state.h"

namespace {

// The segment's characters after the cursor move one left; characters past
// the next literal position stay where they are.
void delete_at_cursor() {
    fld_field& f = fld_cur();
    int end = fld_segment_end(f, fld.cursor);
    if (end <= fld.cursor) return;   // on a literal: nothing of the segment to delete
    std::memmove(f.text + fld.cursor, f.text + fld.cursor + 1, static_cast<size_t>(end - fld.cursor - 1));
    f.text[end - 1] = ' ';
}

bool only_blanks_from(const fld_field& f, int pos) {
    for (int i = pos; i < f.length; ++i)
        if (f.text[i] != ' ') return false;
    return true;
}

}  // namespace

fld_outcome fld_delete_char() {
    delete_at_cursor();
    fld.edited = true;
    return fld_go_on;
}

fld_outcome fld_backspace() {
    if (fld_left() == fld_end_input) return fld_end_input;
    return fld_delete_char();
}

fld_outcome fld_delete_word() {
    fld_field& f = fld_cur();
    if (fld.cursor >= f.length) return fld_go_on;
    int n = fld_segment_end(f, fld.cursor) - fld.cursor;
    int done = 0;
    if (f.text[fld.cursor] != ' ')
        for (; done < n && f.text[fld.cursor] != ' '; ++done) delete_at_cursor();
    if (done < n && f.text[fld.cursor] == ' ' && !only_blanks_from(f, fld.cursor))
        for (; done < n && f.text[fld.cursor] == ' '; ++done) delete_at_cursor();
    fld.edited = true;
    return fld_go_on;
}

fld_outcome fld_clear_to_end() {
    fld_field& f = fld_cur();
    if (fld.cursor < f.length) std::memset(f.text + fld.cursor, ' ', static_cast<size_t>(f.length - fld.cursor));
    fld_put_literals(f);
    fld.edited = true;
    return fld_go_on;
}
