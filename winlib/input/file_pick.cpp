// The file pick list: files that match a pattern and the subdirectories, in
// a box of their own, under a vertical selection bar.
#include "winlib/input/file_pick.h"

#include <cstdint>
#include <cstring>

#include "mxwin.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/hardware.h"
#include "winlib/reset.h"

namespace {

// The list's entries and the text it answers with.
struct PickList {
    PickEntry table[pick_entry_limit] = {};
    int count = 0;
    char result[256] = {};   // the pattern first, the answer at the end
};

PickList pick;

constexpr int name_width = 14;
constexpr int cwd_size = 64;   // DOS's current-directory buffer
constexpr uint8_t up_arrow = 0x18, down_arrow = 0x19;

void add_entry(const char* name, bool directory) {
    if (pick.count == pick_entry_limit) return;   // the first 255 found are listed
    uint8_t* entry = pick.table[pick.count++];
    int at = directory ? 1 : 0;
    if (directory) entry[0] = 0;   // directories sort before every file
    size_t length = strnlen(name, 12);
    std::memcpy(entry + at, name, length);
    std::memset(entry + at + length, ' ', name_width - length);
}

// A name byte of 80h or above sorts before everything, as the entries are
// compared as signed bytes.
int compare(const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < pick_entry_size; i++) {
        int8_t x = static_cast<int8_t>(a[i]), y = static_cast<int8_t>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// The 14 characters an entry shows: a file's name, or a directory's between
// brackets, padded with blanks.
void display_text(const uint8_t* entry, char text[name_width]) {
    std::memset(text, ' ', name_width);
    if (entry[0] != 0) {
        std::memcpy(text, entry, name_width);
        return;
    }
    int length = 0;
    while (length < name_width - 2 && entry[1 + length] != ' ') length++;
    text[0] = '[';
    std::memcpy(text + 1, entry + 1, length);
    text[1 + length] = ']';
}

// The box and what it shows, from the caller's arguments (1-based).
struct Box {
    int left, top, margin, rows;
    uint8_t box_attr, bar_attr;
    int right() const { return left + 15 + 2 * margin; }
    int bottom() const { return top + 3 + rows; }
    int inside_left() const { return left + 1; }
    int inside_right() const { return left + 14 + 2 * margin; }
    int arrow_offset() const { return (14 + 2 * margin) / 3 + 1; }
    bool fits() const { return left >= 1 && top >= 1 && right() <= 80 && bottom() <= 25; }
};

struct List {
    int top_entry;
    int drawn_top;    // the top entry at the last drawing
    int start_item;   // 0: up-arrow row, 1..v: entries, v + 1: down-arrow row
};

void pick_draw(const Box& box, int top_entry) {
    static const char blanks[80] = {
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    // Taking the bar off the whole inside first.
    scr_set_attr(box.inside_left(), box.top + 1, box.inside_right(), box.top + 2 + box.rows, box.box_attr);
    for (int r = 0; r < box.rows; r++) {
        int entry = top_entry + r;
        int row = box.top + 1 + r;   // 0-based
        if (entry < pick.count) {
            char text[name_width];
            display_text(pick.table[entry], text);
            scr_put_text(scr_at(row, box.left + box.margin), name_width, box.box_attr, text);
        } else {
            scr_put_text(scr_at(row, box.left), name_width + 2 * box.margin, box.box_attr, blanks);
        }
    }
}

void draw_box(const Box& box) {
    scr_capture(box.left, box.top, box.right(), box.bottom(), pick_slot);
    scr_fill(box.left, box.top, box.right(), box.bottom(), box.box_attr);
    scr_box_double(box.left, box.top, box.right(), box.bottom(), box.box_attr);
    uint16_t attribute = static_cast<uint16_t>(box.box_attr << 8);
    int k = box.arrow_offset();
    int columns[2] = {box.left + k - 1, box.right() - k - 1};   // 0-based
    for (int column : columns) {
        scr_put_cell(scr_at(box.top, column), attribute | up_arrow);
        scr_put_cell(scr_at(box.bottom() - 2, column), attribute | down_arrow);
    }
}

void restore_screen() {
    win_show(-1, -1, pick_slot, 0, 0);
    slot_free(pick_slot);
}

void discard_waiting_key() {
    uint16_t code;
    if (bios_key_available(&code)) bios_read_key();
}

// The key that ended the bar, if one is waiting: its character, or 0.
uint8_t ending_character() {
    uint16_t code;
    if (!bios_key_available(&code)) return 0;
    return static_cast<uint8_t>(bios_read_key() & 0xFF);
}

void scroll_up(List& list) {
    if (list.top_entry > 0) list.top_entry--;
}
void scroll_down(List& list) {
    if (list.top_entry + 1 < pick.count) list.top_entry++;
}

// From the entry after the top one round to the top one itself; directory
// entries (first byte 0) never match a character above the blank.
void character_search(List& list, uint8_t character) {
    uint8_t wanted = character >= 'a' && character <= 'z' ? character - 0x20 : character;
    for (int step = 1; step <= pick.count; step++) {
        int entry = (list.top_entry + step) % pick.count;
        if (pick.table[entry][0] == wanted) {
            list.top_entry = entry;
            list.start_item = 1;
            return;
        }
    }
}

// Enters a directory by its path from the root, or by its name alone when
// that path would not fit DOS's 64-byte buffer; a failure is ignored and the
// same directory is listed again.
void enter_directory(const uint8_t* entry) {
    char name[name_width + 1] = {};
    int length = 0;
    while (length < name_width && entry[1 + length] != ' ') {
        name[length] = static_cast<char>(entry[1 + length]);
        length++;
    }
    char cwd[cwd_size] = {};
    char path[cwd_size];
    bool known = dos_get_cwd(0, cwd) == 0;
    size_t cwd_length = strnlen(cwd, cwd_size - 1);
    size_t needed = 1 + cwd_length + (cwd_length ? 1 : 0) + length;
    if (known && needed < cwd_size) {
        path[0] = '\\';
        std::memcpy(path + 1, cwd, cwd_length);
        size_t at = 1 + cwd_length;
        if (cwd_length) path[at++] = '\\';
        std::memcpy(path + at, name, length + 1);
        dos_chdir(path);
    } else {
        dos_chdir(name);
    }
}

enum class Outcome : uint8_t { again, close, enter };

// Takes the entry at top entry + item - 1: a file is the answer, a directory
// is entered when Enter or a click chose it and closes the list otherwise.
Outcome take_entry(const List& list, int item, bool chosen, int* entered) {
    int index = list.top_entry + item - 1;
    if (index < 0 || index >= pick.count) return Outcome::again;
    const uint8_t* entry = pick.table[index];
    if (entry[0] != 0) {
        char text[name_width];
        display_text(entry, text);
        int length = 0;
        while (length < name_width && text[length] != ' ') length++;
        std::memcpy(pick.result, text, length);
        pick.result[length] = 0;
        return Outcome::close;
    }
    if (!chosen) {
        pick.result[0] = 0;
        return Outcome::close;
    }
    *entered = index;
    return Outcome::enter;
}

// One list in one directory, from its first drawing to its closing.
Outcome run_list(const Box& box, int* entered) {
    List list = {0, -1, 1};
    for (;;) {
        discard_waiting_key();
        if (list.top_entry != list.drawn_top) {
            pick_draw(box, list.top_entry);
            list.drawn_top = list.top_entry;
            clk_delay(0, 0, 5);   // sets the speed of continuous scrolling
        } else {
            pc_idle();   // a cycle that changed nothing does not spin
        }
        menu_select(box.inside_left(), box.top + 1, box.inside_right(), box.top + 2 + box.rows,
                    list.start_item, box.box_attr, box.bar_attr, 3, 1);
        int item = menu_item();
        int code = menu_end_key();
        int shown = pick.count - list.top_entry < box.rows ? pick.count - list.top_entry : box.rows;
        bool on_up_row = item == 0, on_down_row = item == shown + 1;
        // A button held on an arrow row goes on scrolling, one entry a cycle.
        if (!on_up_row && !on_down_row) mouse_wait_release();
        list.start_item = item;
        Outcome outcome = Outcome::again;
        switch (code) {
            case 0x48: scroll_up(list); break;
            case 0x50: scroll_down(list); break;
            case 1:
                ending_character();
                pick.result[0] = 0;
                outcome = Outcome::close;
                break;
            case 2: {
                uint8_t character = ending_character();
                if (character > ' ')
                    character_search(list, character);
                else if (on_up_row)
                    scroll_up(list);   // Enter, a click, or any other control character
                else if (on_down_row)
                    scroll_down(list);
                else
                    outcome = take_entry(list, item, true, entered);
                break;
            }
            case 0x51:
                for (int i = 0; i < box.rows - 1; i++) scroll_down(list);
                break;
            case 0x49:
                for (int i = 0; i < box.rows - 1; i++) scroll_up(list);
                break;
            case 0x84:
                list.top_entry = 0;
                list.start_item = 1;
                list.drawn_top = -1;
                break;
            case 0x76:
                list.top_entry = pick.count - 1;
                list.start_item = 1;
                list.drawn_top = -1;
                break;
            default: outcome = take_entry(list, item, false, entered); break;
        }
        if (outcome != Outcome::again) return outcome;
        // A bar on the down-arrow row stays there however many entries the
        // scroll leaves on the screen.
        if (on_down_row && list.start_item == item) {
            int now_shown = pick.count - list.top_entry < box.rows ? pick.count - list.top_entry : box.rows;
            list.start_item = now_shown + 1;
        }
    }
}

}   // namespace

int pick_scan(const char* pattern, bool directories) {
    strncpy(pick.result, pattern, sizeof pick.result - 1);
    pick.result[sizeof pick.result - 1] = 0;
    pick.count = 0;
    DosSearchRecord record;
    DosSearchRecord* earlier = dos_get_dta();
    dos_set_dta(&record);
    // No attribute bits: plain, read-only and archived files.
    for (int error = dos_find_first(pick.result, 0); error == 0 && pick.count < pick_entry_limit;
         error = dos_find_next())
        add_entry(record.name, false);
    if (directories && pick.count < pick_entry_limit) {
        for (int error = dos_find_first("*.*", 0xF0); error == 0 && pick.count < pick_entry_limit;
             error = dos_find_next()) {
            if ((record.attribute & dos_attr_directory) && std::strcmp(record.name, ".") != 0)
                add_entry(record.name, true);
        }
    }
    dos_set_dta(earlier);
    return pick.count;
}

// Exchanges only when the first entry is the larger, so that two equal
// entries (two host names that read alike in upper case) cannot be swapped
// for ever.
void pick_sort() {
    bool exchanged = pick.count > 1;
    while (exchanged) {
        exchanged = false;
        for (int i = 0; i + 1 < pick.count; i++) {
            if (compare(pick.table[i], pick.table[i + 1]) > 0) {
                PickEntry held;
                std::memcpy(held, pick.table[i], pick_entry_size);
                std::memcpy(pick.table[i], pick.table[i + 1], pick_entry_size);
                std::memcpy(pick.table[i + 1], held, pick_entry_size);
                exchanged = true;
            }
        }
    }
}

PickEntry* pick_table() { return pick.table; }
int pick_count() { return pick.count; }
void pick_set_count(int entries) { pick.count = entries; }

const char* file_pick(int left, int top, int margin, int rows, int box_attr, int bar_attr, int directories,
                      const char* pattern) {
    char pattern_copy[sizeof pick.result];   // the caller may pass the last result back
    strncpy(pattern_copy, pattern, sizeof pattern_copy - 1);
    pattern_copy[sizeof pattern_copy - 1] = 0;
    Box box = {left & 0xFF,
               top & 0xFF,
               margin & 0xFF,
               rows & 0xFF,
               static_cast<uint8_t>(box_attr),
               static_cast<uint8_t>(bar_attr)};
    scr_detect();
    for (;;) {
        if (pick_scan(pattern_copy, (directories & 0xFF) != 0) == 0) break;
        pick_sort();
        if (!box.fits()) break;
        draw_box(box);
        int entered = -1;
        Outcome outcome = run_list(box, &entered);
        if (outcome == Outcome::enter) enter_directory(pick.table[entered]);
        restore_screen();
        if (outcome == Outcome::close) break;
    }
    discard_waiting_key();
    return pick.result;
}

void pick_reset() { pick = PickList{}; }
