// The selection bars' item table, for the pick list and for tests.
#pragma once
#include <cstdint>

struct MenuItem {
    uint8_t key;      // upper case for a to z; 0xFF: no letter selects the item
    uint8_t row;      // 0-based
    uint8_t column;   // 0-based, the item's first cell
    uint8_t width;    // cells
};
constexpr int menu_item_limit = 255;

// Item discovery alone, on 0-based positions already checked: fills the
// table from the screen and gives the count. A bar clears the table when
// it returns, so tests look at discovery through these.
int menu_find_items(int left, int top, int right, int bottom);   // vertical bar
int menu_find_row_items(int left, int row, int right);           // horizontal bar
const MenuItem* menu_items();
int menu_item_count();
