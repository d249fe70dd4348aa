// Selection bars: the items are found on the screen, the highlight moved by
// attributes alone with the keyboard and the mouse.
#include "winlib/input/menu_bar.h"

#include <cstdint>
#include <cstring>

#include "mxwin.h"
#include "platform/bios.h"
#include "platform/hardware.h"
#include "winlib/reset.h"

namespace {

// The bar's state: its items, as found on the screen, and how it ended.
struct Bar {
    bool vertical = true;
    uint8_t normal_attr = 0, highlight_attr = 0, letter_mode = 0, edge_mode = 0;
    MenuItem items[menu_item_limit] = {};
    int item_count = 0;
    uint8_t current_item = 0;
    uint8_t end_code = 0;
};

Bar bar;

constexpr uint8_t no_letter = 0xFF;

void clear_items() {
    std::memset(bar.items, 0, sizeof bar.items);
    bar.item_count = 0;
}

uint8_t char_at(int row, int column) {
    return static_cast<uint8_t>(scr_get_cell(scr_at(row, column)) & 0xFF);
}

uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 0x20) : c; }

void add_item(uint8_t key, int row, int column, int width) {
    if (bar.item_count == menu_item_limit) return;
    bar.items[bar.item_count++] = {upper(key), static_cast<uint8_t>(row), static_cast<uint8_t>(column),
                                   static_cast<uint8_t>(width)};
}

// Vertical bars take every code up to 20h as a blank (a window image may
// hold zero bytes as well as spaces).
bool vertical_blank(uint8_t c) { return c <= 0x20; }

void find_row_item(int left, int right, int row) {
    int width = right - left + 1;
    uint8_t first = char_at(row, left);
    if (width == 1) {
        if (!vertical_blank(first)) add_item(first, row, left, 1);
        return;
    }
    int x = left;
    while (x <= right && char_at(row, x) == first) x++;
    if (x > right) return;   // a blank row or a line of one character separates items
    // The key is the row's first non-blank character, unless everything
    // after the leading run is blank.
    int rest = x;
    while (rest <= right && vertical_blank(char_at(row, rest))) rest++;
    uint8_t key = no_letter;
    if (rest <= right) {
        int y = left;
        while (vertical_blank(char_at(row, y))) y++;
        key = char_at(row, y);
    }
    add_item(key, row, left, width);
}

// Horizontal bars know only the space as a blank.
bool row_blank(uint8_t c) { return c == 0x20; }

// From the first cell of a text: the blank that ends it (two blanks in a
// row, or a blank in the right column), or right + 1 when the text runs
// into the right column.
int text_end(int row, int x, int right) {
    while (x <= right) {
        if (!row_blank(char_at(row, x))) {
            x++;
        } else if (x == right || row_blank(char_at(row, x + 1))) {
            return x;
        } else {
            x++;
        }
    }
    return x;
}

void paint(int index, uint8_t attribute) {
    const MenuItem& item = bar.items[index];
    scr_put_attrs(scr_at(item.row, item.column), item.width, attribute);
}

void place_pointer(int index) {
    if (bar.vertical)
        mouse_set_pos(0, index);
    else
        mouse_set_pos(index, 0);
}

void set_up_mouse() {
    if (bar.vertical)
        mouse_set_range(0, 1, 0, bar.item_count - 1);
    else
        mouse_set_range(0, bar.item_count - 1, 0, 1);
    // 16 mickeys move a vertical bar by one item, 32 a horizontal one.
    mouse_set_ratio(32, 16);
    place_pointer(bar.current_item);
}

// Items after the current one first, wrapping round, the current one last.
int letter_search(uint8_t typed) {
    uint8_t key = upper(typed);
    for (int step = 1; step <= bar.item_count; step++) {
        int index = (bar.current_item + step) % bar.item_count;
        if (bar.items[index].key == key) return index;
    }
    return -1;
}

// What one step of the loop decided.
struct Step {
    bool ends;
    int item;   // the chosen item, or the result when the bar ends
};

Step edge_step(bool back, uint8_t scan) {
    int last = bar.item_count - 1;
    int edge = back ? 0 : last;
    if (bar.current_item != edge) return {false, bar.current_item + (back ? -1 : 1)};
    if (bar.edge_mode == 1) {
        bar.end_code = scan;
        return {true, edge};
    }
    return {false, back ? last : 0};   // wrap round
}

Step key_step() {
    uint16_t code;
    if (!bios_key_available(&code)) return {false, bar.current_item};
    uint8_t character = static_cast<uint8_t>(code & 0xFF);
    // Letter mode 3 only looks at a character key: the caller reads it.
    bool peek = bar.letter_mode == 3 && character != 0;
    if (!peek) bios_read_key();
    switch (character) {
        case 13: bar.end_code = 2; return {true, bar.current_item};
        case 32:
        case 27: bar.end_code = 1; return {true, bar.current_item};
        case 0: {
            uint8_t scan = static_cast<uint8_t>(code >> 8);
            uint8_t back_key = bar.vertical ? 0x48 : 0x4B, on_key = bar.vertical ? 0x50 : 0x4D;
            if (scan == back_key) return edge_step(true, scan);
            if (scan == on_key) return edge_step(false, scan);
            if (scan == 0x47) return {false, 0};
            if (scan == 0x4F) return {false, bar.item_count - 1};
            bar.end_code = scan;
            return {true, bar.current_item};
        }
        default: {
            int found = letter_search(character);
            if (found >= 0) {
                if (peek) bios_read_key();
                return {false, found};
            }
            if (peek) {   // left in the buffer for the caller
                bar.end_code = 2;
                return {true, bar.current_item};
            }
            return {false, bar.current_item};   // dropped
        }
    }
}

Step mouse_step() {
    int column = bar.vertical ? 0 : bar.current_item, row = bar.vertical ? bar.current_item : 0;
    int buttons = 0;
    mouse_get_state(&column, &row, &buttons);
    int under = bar.vertical ? row : column;
    // The range keeps the pointer on the items; a host that places it
    // elsewhere must not make an item outside the table.
    if (under < 0) under = 0;
    if (under >= bar.item_count) under = bar.item_count - 1;
    if (buttons != 0) {
        bar.end_code = static_cast<uint8_t>(buttons);
        return {true, under};
    }
    return {false, under};
}

void move_highlight(int to) {
    paint(bar.current_item, bar.normal_attr);
    paint(to, bar.highlight_attr);
    bar.current_item = static_cast<uint8_t>(to);
}

// Steps 4 to 8 of a bar, once the items are in the table.
int run_bar(int start_item) {
    int8_t start = static_cast<int8_t>(start_item & 0xFF);
    int first = start < 0 || start >= bar.item_count ? bar.item_count - 1 : start;
    for (int i = 0; i < bar.item_count; i++) paint(i, i == first ? bar.highlight_attr : bar.normal_attr);
    bar.current_item = static_cast<uint8_t>(first);
    set_up_mouse();
    Step step;
    for (;;) {
        step = key_step();
        if (step.ends) break;
        if (step.item != bar.current_item) {
            move_highlight(step.item);
            place_pointer(bar.current_item);
            continue;
        }
        step = mouse_step();
        if (step.ends) break;
        if (step.item != bar.current_item) {
            move_highlight(step.item);
            continue;
        }
        pc_idle();
    }
    move_highlight(step.item);
    clear_items();
    return 0;
}

// Step 1 and the checks of step 2 shared by both kinds of bar.
void record_options(bool is_vertical, int normal, int highlight, int letters, int edges) {
    scr_detect();
    bar.vertical = is_vertical;
    bar.normal_attr = static_cast<uint8_t>(normal);
    bar.highlight_attr = static_cast<uint8_t>(highlight);
    bar.letter_mode = static_cast<uint8_t>(letters);
    bar.edge_mode = static_cast<uint8_t>(edges);
}

}   // namespace

int menu_find_items(int left, int top, int right, int bottom) {
    clear_items();
    for (int row = top; row <= bottom; row++) find_row_item(left, right, row);
    return bar.item_count;
}

int menu_find_row_items(int left, int row, int right) {
    clear_items();
    int x = left;
    if (!row_blank(char_at(row, left))) {   // a text in the first cell is passed over
        x = text_end(row, left, right);
        if (x > right) return bar.item_count;
    }
    for (;;) {
        while (x <= right && row_blank(char_at(row, x))) x++;
        if (x > right) return bar.item_count;   // only blanks remain
        int start = x;
        int end = text_end(row, start, right);
        if (end > right) return bar.item_count;   // runs into the right column: no item
        // The item holds the blank before the text and the blank that ends it.
        add_item(char_at(row, start), row, start - 1, end - start + 2);
        x = end;
    }
}

const MenuItem* menu_items() { return bar.items; }
int menu_item_count() { return bar.item_count; }

int menu_select(int left, int top, int right, int bottom, int start_item, int normal_attr_arg,
                int highlight_attr_arg, int letter_mode_arg, int edge_mode_arg) {
    record_options(true, normal_attr_arg, highlight_attr_arg, letter_mode_arg, edge_mode_arg);
    int l = left & 0xFF, t = top & 0xFF, r = right & 0xFF, b = bottom & 0xFF;
    if (!(1 <= t && t <= b && b <= 25 && 1 <= l && l <= r && r <= 80)) {
        clear_items();
        return menu_bad_area;
    }
    if (menu_find_items(l - 1, t - 1, r - 1, b - 1) == 0) {
        clear_items();
        return menu_no_items;
    }
    return run_bar(start_item);
}

int menu_select_row(int left, int row, int right, int start_item, int normal_attr_arg, int highlight_attr_arg,
                    int letter_mode_arg, int edge_mode_arg) {
    record_options(false, normal_attr_arg, highlight_attr_arg, letter_mode_arg, edge_mode_arg);
    int l = left & 0xFF, y = row & 0xFF, r = right & 0xFF;
    if (!(1 <= y && y <= 25 && 1 <= l && l <= r && r <= 80)) {
        clear_items();
        return menu_bad_area;
    }
    if (menu_find_row_items(l - 1, y - 1, r - 1) == 0) {
        clear_items();
        return menu_no_items;
    }
    return run_bar(start_item);
}

int menu_end_key() { return bar.end_code; }
int menu_item() { return bar.current_item; }

void menu_reset() { bar = Bar{}; }
