// The message, question and error windows, and the centring they share.
#include <cstring>

#include "app/converter.h"
#include "mxwin.h"
#include "platform/dos.h"

uint16_t app_item_attr = 0x71;
uint16_t app_bar_attr = 0x0F;

namespace {

// Text at the cursor through the DOS console: the characters take the
// attributes the window image has there.
void write_at(int column, int row, const char* text) {
    cursor_goto(column, row);
    for (; *text != '\0'; ++text) dos_console_out(static_cast<uint8_t>(*text));
}

// So that no key typed before a window shows can answer it.
void flush_keyboard() {
    while (dos_console_status()) dos_console_input();
}

// The error text with no "ERRWIN" to hold it: on the bottom row, which is
// put back once the user has seen it.
void err_on_bottom_row(const char* text) {
    constexpr int columns = 80;
    uint8_t saved[2 * columns];
    scr_pos row = scr_at(scr_last_row, 0);
    scr_read_cells(row, columns, saved);
    char line[columns + 1];
    size_t length = strnlen(text, columns);
    memset(line, ' ', columns);
    memcpy(line, text, length);
    line[columns] = '\0';
    scr_put_text(row, columns, 0x70, line);
    snd_alert();
    flush_keyboard();
    wait_event();
    scr_put_cells(row, columns, saved);
}

// A text longer than its window runs on past the window's edge, on to the
// next row; what it covers out there is not the window's to put back, so it
// is kept here and put back once the window has closed.
struct Overrun {
    static constexpr int most = 160;   // the longest message with the longest name
    int first = 0, count = 0;
    uint8_t cells[2 * most];
};

void keep_overrun(Overrun& o, int column, int row, const char* text) {
    constexpr int screen_cells = 80 * (scr_last_row + 1);
    o.first = (row - 1) * 80 + (column - 1);
    int length = static_cast<int>(strnlen(text, Overrun::most));
    o.count = o.first < 0 || o.first >= screen_cells ? 0
              : length < screen_cells - o.first      ? length
                                                     : screen_cells - o.first;
    if (o.count > 0) scr_read_cells(scr_at(o.first / 80, o.first % 80), o.count, o.cells);
}

// The cells outside the window's 1-based rectangle, as they were.
void put_back_overrun(const Overrun& o, int left, int top, int width, int height) {
    for (int i = 0; i < o.count; ++i) {
        int row = (o.first + i) / 80, column = (o.first + i) % 80;
        bool inside =
            row >= top - 1 && row < top - 1 + height && column >= left - 1 && column < left - 1 + width;
        if (!inside)
            scr_put_cell(scr_at(row, column),
                         static_cast<uint16_t>(o.cells[2 * i] | o.cells[2 * i + 1] << 8));
    }
}

}   // namespace

void app_dialog_reset() {
    app_item_attr = 0x71;
    app_bar_attr = 0x0F;
}

int app_centre(int handle, const char* text) {
    int length = static_cast<int>(strlen(text));
    int width = win_width(handle);
    return length > width ? 0 : (width - length) / 2;
}

int app_msg_box(const char* text) {
    int handle = win_open("MSGBOX", 22, 1);
    cursor_hide();
    if (handle == -1) return -1;   // the work goes on without its progress window
    write_at(win_col(handle) + app_centre(handle, text), win_row(handle) + 1, text);
    return handle;
}

int app_yes_no(int def, const char* text) {
    int handle = win_open("YESNO", 22, 1);
    flush_keyboard();
    cursor_hide();
    if (handle == -1) {
        // Nothing to ask with: the safe answer, and the user told why.
        app_err_box("Window library cannot be found.");
        return def;
    }
    int column = win_col(handle), row = win_row(handle);
    write_at(column + app_centre(handle, text), row + 1, text);
    int item = def == 0 ? 1 : 0;
    int end;
    do {
        // No answers to choose from (or a range refused) counts as cancelled.
        if (menu_select_row(column + 4, row + 3, 62, item, app_item_attr, app_bar_attr, 1, 0) != 0) {
            end = 1;
            break;
        }
        item = menu_item();
        end = menu_end_key();
    } while (end != 1 && end != 2);
    win_close(handle, 23, 2);
    mouse_wait_release();
    if (end == 1) return def;
    return item == 0 ? 1 : 0;
}

void app_err_box(const char* text) {
    flush_keyboard();
    cursor_hide();
    int handle = win_open("ERRWIN", 22, 1);
    if (handle == -1) {
        err_on_bottom_row(text);
        return;
    }
    snd_alert();
    int left = win_col(handle), top = win_row(handle);
    int width = win_width(handle), height = win_height(handle);
    Overrun overrun;
    keep_overrun(overrun, left + app_centre(handle, text), top + 3, text);
    write_at(left + app_centre(handle, text), top + 3, text);
    // Nor a key typed while the window opened and sounded: the text was not
    // there to be read yet.
    flush_keyboard();
    wait_event();
    win_close(handle, 23, 2);
    put_back_overrun(overrun, left, top, width, height);
}
