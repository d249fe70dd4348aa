// Keyboard and mouse: the mouse driver in text cells, and wait_event, which
// turns mouse actions into key codes so that its users know only keys.
#include <cstdint>

#include "mxwin.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/hardware.h"
#include "platform/mousedrv.h"
#include "winlib/reset.h"

namespace {

// 0: no driver, or its reset failed; FFh: a driver answered the reset.
uint8_t mouse_present = 0;

constexpr int cell_pixels = 8;

// The driver's button bits with left (1) and right (2) exchanged, so that a
// single click reads like a bar's end code: 1 leaves, 2 takes.
int button_code(uint16_t bits) {
    constexpr uint8_t exchanged[8] = {0, 2, 1, 3, 4, 5, 6, 7};
    return exchanged[bits & 7];
}

// The pointer rests here between two events; moving it far enough away in
// one direction is a cursor key.
constexpr int park_column = 2, park_row = 2;

enum class Test : uint8_t { buttons, column, row };
struct EventRule {
    Test test;
    int value;
    uint16_t code;
};
// Taken in this order; the first that matches gives the key code.
constexpr EventRule event_rules[] = {
    {Test::buttons, 4, 0x3B00},   // middle alone: F1
    {Test::buttons, 1, 27},       // right alone: Escape
    {Test::buttons, 2, 13},       // left alone: Enter
    {Test::column, 0, 19},        // two cells left: cursor left
    {Test::column, 3, 4},         // one cell right: cursor right
    {Test::row, 0, 5},            // two cells up: cursor up
    {Test::row, 3, 24},           // one cell down: cursor down
};

bool mouse_event(int column, int row, int buttons, uint16_t* code) {
    for (const EventRule& rule : event_rules) {
        int seen = rule.test == Test::buttons ? buttons : rule.test == Test::column ? column : row;
        if (seen == rule.value) {
            *code = rule.code;
            return true;
        }
    }
    return false;
}

}   // namespace

void mouse_reset() { mouse_present = 0; }

int mouse_init() {
    if (dos_get_vector(0x33) == nullptr) {
        mouse_present = 0;
        return 0;
    }
    uint16_t status = mousedrv_reset();
    mouse_present = static_cast<uint8_t>(status & 0xFF);
    return static_cast<int16_t>(status);
}

void mouse_wait_release() {
    if (mouse_present == 0) return;
    for (;;) {
        uint16_t x, y, bits;
        mousedrv_get_state(&x, &y, &bits);
        if ((bits & 7) == 0) return;
        pc_idle();
    }
}

void mouse_set_pos(int column, int row) {
    if (mouse_present == 0) return;
    mousedrv_set_pos(static_cast<uint16_t>(column * cell_pixels), static_cast<uint16_t>(row * cell_pixels));
}

void mouse_set_ratio(int horizontal, int vertical) {
    if (mouse_present == 0) return;
    mousedrv_set_ratio(static_cast<uint16_t>(horizontal), static_cast<uint16_t>(vertical));
}

void mouse_set_range(int column_a, int column_b, int row_a, int row_b) {
    if (mouse_present == 0) return;
    int left = column_a < column_b ? column_a : column_b;
    int right = column_a < column_b ? column_b : column_a;
    int top = row_a < row_b ? row_a : row_b;
    int bottom = row_a < row_b ? row_b : row_a;
    mousedrv_set_hrange(static_cast<uint16_t>(left * cell_pixels),
                        static_cast<uint16_t>(right * cell_pixels));
    mousedrv_set_vrange(static_cast<uint16_t>(top * cell_pixels),
                        static_cast<uint16_t>(bottom * cell_pixels));
    mouse_set_ratio(8, 8);
}

void mouse_get_state(int* column, int* row, int* buttons) {
    if (mouse_present == 0) {
        *buttons = 0;   // the caller's preset position stands
        return;
    }
    uint16_t x, y, bits;
    mousedrv_get_state(&x, &y, &bits);
    *column = x / cell_pixels;
    *row = y / cell_pixels;
    *buttons = button_code(bits);
}

uint16_t wait_event() {
    mouse_set_pos(park_column, park_row);
    mouse_wait_release();   // a button still held from before is no new press
    uint16_t code = 0;
    for (;;) {
        int column = park_column, row = park_row, buttons = 0;
        mouse_get_state(&column, &row, &buttons);
        bool resting = column == park_column && row == park_row && buttons == 0;
        if (!resting && mouse_event(column, row, buttons, &code)) break;
        // The pointer is not parked again here: a pointer at column 1 that
        // goes on to column 0 is reported then.
        if (bios_key_available(&code)) {
            code = bios_read_key();
            break;
        }
        pc_idle();
    }
    mouse_wait_release();
    return code;
}
