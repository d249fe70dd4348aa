// The four conversions of the main menu, one row per item.
#include "app/converter.h"

// Row order must match the menu's items, since menu_loop indexes this table with menu_item(), so
// item 2 runs the third row. The value count, 7 or 6, may not exceed app_record_max, the size of
// the record steps' local arrays.
const AppConversion app_conversions[app_conversion_count] = {
    {"Binary Instrument file:", "INT", "r+b", "ASCII Instrument file:", "ASC", "w",
     "Translating instrument file ...", "Part file read error.", 7, true},
    {"Binary Page file:", "PRN", "r+b", "ASCII Page file:", "ASC", "w", "Translating page file ...",
     "Page file read error.", 6, true},
    {"ASCII Instrument file:", "ASC", "r", "Binary Instrument file:", "PRN", "w+b",
     "Translating ASCII file ...", "Instrument file read error.", 7, false},
    {"ASCII Page file:", "ASC", "r", "Binary Page file:", "PRN", "w+b", "Translating ASCII file ...",
     "Page file read error.", 6, false},
};
