// Defining the fields of a form and drawing them.
#include <cstdlib>
#include <cstring>

#include "platform/bios.h"
#include "winlib/field/field_state.h"
#include "winlib/reset.h"

// Builds a form one field at a time and puts its fields on the screen. fld_define checks the
// caller's buffer, applies the template to a working copy of it, then stores and draws the field;
// fld_show redraws the current one through the same fld_draw. All of this works on fld_state,
// which owns the working copies until release_form frees them, at the first definition after a
// form has closed or in fld_reset.
FldEditor fld_state;

namespace {

void* heap_take(size_t bytes) { return std::malloc(bytes); }

constexpr int screen_cells = 80 * 25;

void release_form() {
    for (int i = 0; i < fld_state.count; ++i) {
        std::free(fld_state.fields[i].text);
        fld_state.fields[i] = FldField{};
    }
    fld_state.count = 0;
    fld_state.current = 0;
}

}   // namespace

void* (*fld_heap_take)(size_t bytes) = heap_take;

int fld_define(int column, int row, char* buffer, int width, int attribute, const char* templ,
               fld_pick_fn pick, fld_check_fn check) {
    if (fld_state.running) return 0;   // a pick or check function cannot add fields
    scr_detect();
    if (fld_state.form_closed) {
        release_form();
        fld_state.form_closed = false;
    }
    size_t length = buffer ? std::strlen(buffer) : 0;
    // A form has room for 128 fields; a field's length is a 16-bit count.
    if (length == 0 || length > 0xFFFF || fld_state.count >= fld_max_fields) return 0;

    FldField f{};
    f.buffer = buffer;
    f.length = static_cast<uint16_t>(length);
    f.column = static_cast<uint8_t>(column - 1);
    f.row = static_cast<uint8_t>(row - 1);
    // Bounded before the cast to a byte, then to the text: 300 becomes 255, and with a
    // 20-character buffer 20.
    int shown = width < 1 ? 1 : width > 255 ? 255 : width;
    f.width = static_cast<uint8_t>(shown < f.length ? shown : f.length);
    f.attribute = static_cast<uint8_t>(attribute);
    f.pick = pick;
    f.check = check;
    f.text = static_cast<char*>(fld_heap_take(length + 1));
    if (!f.text) return 0;   // no working copy: the field is not defined
    std::memcpy(f.text, buffer, length + 1);
    fld_set_template(f, templ);
    fld_put_literals(f);
    if (f.numeric) fld_normalize(f, 0);

    fld_state.fields[fld_state.count] = f;
    int first = 0;
    // Draws the stored element, not f, because fld_draw may change first_visible.
    fld_draw(fld_state.fields[fld_state.count], &first);
    fld_state.edited = false;
    ++fld_state.count;
    return 0;
}

void fld_draw(FldField& f, int* cursor) {
    if (*cursor > f.length - 1) *cursor = f.length - 1;
    if (*cursor < f.first_visible) f.first_visible = static_cast<uint16_t>(*cursor);
    // Scrolls just far enough to make the cursor the last visible cell: width 10 and cursor 12
    // give 3.
    if (*cursor >= f.first_visible + f.width) f.first_visible = static_cast<uint16_t>(*cursor - f.width + 1);

    // Only the visible part, and never past the screen's last cell.
    int count = f.width;
    if (count > f.length - f.first_visible) count = f.length - f.first_visible;
    int offset = f.row * 80 + f.column;
    // A field at offset 1995 has 5 cells left before the screen ends.
    if (count > screen_cells - offset) count = screen_cells - offset;
    if (count > 0) scr_put_text(scr_at(f.row, f.column), count, f.attribute, f.text + f.first_visible);
    bios_set_cursor_pos(0, f.row, static_cast<uint8_t>(f.column + (*cursor - f.first_visible)));
}

void fld_show() {
    int cursor = fld_state.cursor;
    fld_draw(fld_cur(), &cursor);
    fld_state.cursor = static_cast<uint16_t>(cursor);
}

uint16_t fld_last_key() { return fld_state.last_key; }

void fld_reset() {
    // Must come before the assignment below, which would lose the pointers to the texts.
    release_form();
    fld_state = FldEditor{};
    fld_heap_take = heap_take;
}
