// The pick list's table, for tests.
#pragma once
#include <cstdint>

constexpr int pick_entry_limit = 255;
constexpr int pick_entry_size = 16;
// A file entry: the name and blanks in bytes 0..13. A directory entry: 0,
// then the name and blanks in bytes 1..14. Bytes an entry does not set keep
// what they held.
using PickEntry = uint8_t[pick_entry_size];

// Fills the table from the current directory; the pattern is taken from the
// result text. Gives the count.
int pick_scan(const char* pattern, bool directories);
void pick_sort();
PickEntry* pick_table();
int pick_count();
void pick_set_count(int count);   // for tests that fill the table themselves
