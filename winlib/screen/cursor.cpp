// The text cursor's shape and place, clearing the screen and the bell,
// through the BIOS video services.
#include "platform/bios.h"
#include "winlib/reset.h"
#include "winlib/screen/screen_internal.h"

namespace {

constexpr uint8_t cursor_hidden = 0x20;   // bit 5 of the start line: no cursor shown

// Start line high, end line low, as BIOS function 03h reports a shape.
uint16_t cursor_saved_shape = 0;

void cursor_hide_with_end(uint8_t end) {
    scr_detect();
    bios_set_cursor_shape(cursor_hidden, end);
}

}   // namespace

void cursor_hide() { cursor_hide_with_end(0); }

void cursor_show() {
    bool mono = scr_is_color() == 0;
    bios_set_cursor_shape(mono ? 12 : 6, mono ? 13 : 7);
}

void cursor_block() {
    uint8_t row, column;
    bios_read_cursor(0, &cursor_saved_shape, &row, &column);
    cursor_show();
    bios_set_cursor_shape(0, 13);
}

// Puts the shape back that cursor_block found, and leaves it hidden.
void cursor_restore() {
    bios_set_cursor_shape(static_cast<uint8_t>(cursor_saved_shape >> 8),
                          static_cast<uint8_t>(cursor_saved_shape));
    cursor_hide_with_end(static_cast<uint8_t>(cursor_saved_shape));
}

void cursor_goto(int column, int row) {
    bios_set_cursor_pos(0, static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}

void scr_clear() {
    bios_scroll_up(0, 0x07, 0, 0, scr_last_row, scr_columns - 1);
    bios_set_cursor_pos(0, 0, 0);
}

void snd_bell() { bios_teletype(0x07, 0); }

void scr_cursor_reset() { cursor_saved_shape = 0; }
