// Loading and showing what a damaged library or window file holds: every
// loaded image lies on the screen and expands, every window put up and
// taken down leaves the screen as it was, and the store ends empty.
#pragma once
#include "fuzz/fuzz_support.h"
#include "mxwin.h"

namespace fuzz {

// The slot's image lies wholly on the 80 x 25 screen.
inline void expect_on_screen(int slot, const std::string& name) {
    int column = win_col(slot), row = win_row(slot), width = win_width(slot), height = win_height(slot);
    if (column < 1 || row < 1 || width < 1 || height < 1 || column + width - 1 > 80 || row + height - 1 > 25)
        fail("a loaded image does not lie on the screen",
             name + ": " + std::to_string(column) + "," + std::to_string(row) + " " + std::to_string(width) +
                 "x" + std::to_string(height));
    int c, r, w, h;
    if (img_expand(slot, &c, &r, &w, &h) != 0) fail("a loaded image does not expand", name);
}

// win_load of `name`: 0 with the image on the screen and the slot released
// again, or a nonzero code with the slot empty.
inline int load_and_release(const std::string& name) {
    int slot = slot_find_free();
    int code = win_load(name.c_str(), slot);
    if (code == 0) {
        expect_on_screen(slot, name);
        if (slot_free(slot) != 0) fail("a loaded slot was empty", name);
    } else if (win_col(slot) != -1) {
        fail("a failed load left an image in its slot", name);
    }
    if (store_free_space() != store_size) fail("the store did not come back empty", name);
    return code;
}

// The window put up over a patterned screen and taken down again: nothing
// outside its rectangle changes while it is up, and everything is as it was
// once it is gone.
inline void open_and_close(const std::string& name, int effect, int speed) {
    fill_screen_pattern(static_cast<uint8_t>(effect));
    std::vector<uint8_t> before = screen_cells();
    int handle = win_open(name.c_str(), effect, speed);
    if (handle < 0) {
        std::string diff = screen_difference(before, screen_cells());
        if (!diff.empty()) fail("a window that did not open changed the screen", name + ": " + diff);
        if (store_free_space() != store_size) fail("a window that did not open kept room in the store", name);
        return;
    }
    int left = win_col(handle) - 1, top = win_row(handle) - 1;
    int right = left + win_width(handle), bottom = top + win_height(handle);
    std::vector<uint8_t> up = screen_cells();
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) {
            if (row >= top && row < bottom && column >= left && column < right) continue;
            size_t i = static_cast<size_t>(2 * (row * 80 + column));
            if (up[i] != before[i] || up[i + 1] != before[i + 1])
                fail("an opening window drew outside its rectangle",
                     name + " effect " + std::to_string(effect) + ": " + screen_difference(before, up));
        }
    if (win_close(handle, effect, speed) != 0) fail("an open window would not close", name);
    std::string diff = screen_difference(before, screen_cells());
    if (!diff.empty())
        fail("closing a window did not put back what it covered",
             name + " effect " + std::to_string(effect) + ": " + diff);
    if (store_free_space() != store_size) fail("a closed window kept room in the store", name);
}

}   // namespace fuzz
