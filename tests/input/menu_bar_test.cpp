// Selection bars on the simulator: items found on the screen, the highlight
// moved by keys and the mouse, the end codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "mxwin.h"
#include "platform/bios.h"
#include "platform/keys.h"
#include "platform/sim/sim.h"
#include "tests/support/cases.h"
#include "winlib/input/menu_bar.h"

namespace {

// All three differ, so a cell shows whether the bar painted it, highlighted it or never touched
// it.
constexpr uint8_t normal = 0x17, highlight = 0x70, window = 0x1E;

PcConfig with_mouse(bool mouse) {
    PcConfig config;
    config.mouse = mouse;
    return config;
}

// Text at a 0-based row and column in the window attribute; '~' stands for
// a zero byte.
void put(int row, int column, const std::string& text) {
    // The length is passed along with the bytes, so zero bytes inside the text reach the screen
    // instead of ending it.
    std::string bytes = text;
    for (char& c : bytes)
        if (c == '~') c = 0;
    scr_put_text(scr_at(row, column), static_cast<int>(bytes.size()), window, bytes.data());
}

// The blanks carry the window attribute too, so any other attribute later on comes from the bar.
void blank_screen() {
    for (int row = 0; row < 25; row++) put(row, 0, std::string(80, ' '));
}

// The count alone would not do: every byte of the table must be zero, so items left over from an
// earlier bar are noticed.
bool table_is_empty() {
    const MenuItem* items = menu_items();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(items);
    for (size_t i = 0; i < sizeof(MenuItem) * menu_item_limit; i++)
        if (bytes[i] != 0) return false;
    return menu_item_count() == 0;
}

// Reads the live table, so it has to be called before a bar clears it. Keys are written as numbers
// because FFh and CDh are keys too: an A in row 5 gives {65 r5 c10 w20}.
std::string spell(int count) {
    std::string text;
    for (int i = 0; i < count; i++) {
        const MenuItem& item = menu_items()[i];
        text += "{" + std::to_string(item.key) + " r" + std::to_string(item.row) + " c" +
                std::to_string(item.column) + " w" + std::to_string(item.width) + "}";
    }
    return text;
}

// Rows and columns are 0-based, as in the item table.
struct Found {
    uint8_t key;
    int row, column, width;
};

// The format must match the other spell() character for character, as the tests compare the two
// strings.
std::string spell(const std::vector<Found>& found) {
    std::string text;
    for (const Found& f : found)
        text += "{" + std::to_string(f.key) + " r" + std::to_string(f.row) + " c" + std::to_string(f.column) +
                " w" + std::to_string(f.width) + "}";
    return text;
}

TEST(MenuDiscovery, VerticalRows) {
    struct Case {
        const char* what;
        int left, right;   // 0-based columns; rows from 5 on
        std::vector<std::string> rows;
        std::vector<Found> expected;
    };
    const std::string line(20, '\xCD');
    // Text i stands in row 5 + i, and an item takes the full width of the rectangle, 29 - 10 + 1 =
    // 20, however short its text. The key is the first character that can serve as a letter,
    // upper-cased, so the 01h before x is passed over. FFh marks an item that no letter selects. A
    // row filled with one character, such as a line, is no item, while AAA followed by blanks is
    // one.
    const Case cases[] = {
        {"texts with a blank row and a line between",
         10,
         29,
         {"Alpha", "", line, "Gamma", "Delta"},
         {{'A', 5, 10, 20}, {'G', 8, 10, 20}, {'D', 9, 10, 20}}},
        {"leading blanks, lower case key upper-cased",
         10,
         29,
         {"   beta", "  \x01x"},
         {{'B', 5, 10, 20}, {'X', 6, 10, 20}}},
        {"one repeated character and blanks: no letter selects it",
         10,
         29,
         {"AAA", "A", "AB"},
         {{0xFF, 5, 10, 20}, {0xFF, 6, 10, 20}, {'A', 7, 10, 20}}},
        {"blanks of different codes make an item without a letter", 10, 29, {"~~~   "}, {{0xFF, 5, 10, 20}}},
        {"only zero bytes: one repeated character", 10, 29, {std::string(20, '~')}, {}},
        {"the search stays within the rectangle", 10, 14, {"     Zed", "xy   Zed"}, {{'X', 6, 10, 5}}},
        {"one column: every non-blank character, itself the key",
         12,
         12,
         {"q", " ", "\xCD", "~"},
         {{'Q', 5, 12, 1}, {0xCD, 7, 12, 1}}},
    };
    for_each_case(cases, [&](const Case& c) {
        Sim sim;
        runtime_reset();
        blank_screen();
        for (size_t i = 0; i < c.rows.size(); i++) put(5 + static_cast<int>(i), c.left, c.rows[i]);
        int bottom = 5 + static_cast<int>(c.rows.size()) - 1;
        // The search takes 0-based coordinates, unlike menu_select(), which counts from 1: columns
        // 10..29 here are 11..30 there.
        int count = menu_find_items(c.left, 5, c.right, bottom);
        std::vector<Found> found;
        for (int i = 0; i < count; i++) {
            const MenuItem& item = menu_items()[i];
            found.push_back({item.key, item.row, item.column, item.width});
        }
        EXPECT_EQ(spell(found), spell(c.expected));
    });
}

TEST(MenuDiscovery, HorizontalRanges) {
    struct Case {
        const char* what;
        std::string cells;   // from column 20, the whole range
        std::vector<Found> expected;
    };
    // Two blanks end a text, and an item takes one blank on both sides of it. ABC in columns
    // 22..24 becomes 21..25, width 5, and DE in 27..28 becomes 26..29, width 4. A text in the
    // first or last cell has no room for such a blank and gives no item.
    const Case cases[] = {
        {"two texts", "  ABC  DE ", {{'A', 3, 21, 5}, {'D', 3, 26, 4}}},
        {"a text in the first cell is passed over", "Yes  no  ", {{'N', 3, 24, 4}}},
        {"a text that runs into the right column is no item", "  Yes  No", {{'Y', 3, 21, 5}}},
        {"single blanks stay inside a text", "  Save file  Quit ", {{'S', 3, 21, 11}, {'Q', 3, 32, 6}}},
        {"a zero byte is no blank here", "  A~B  ", {{'A', 3, 21, 5}}},
        {"only blanks", "          ", {}},
        {"first cell text reaching the right column", "Yes no", {}},
    };
    for_each_case(cases, [&](const Case& c) {
        Sim sim;
        runtime_reset();
        blank_screen();
        put(3, 20, c.cells);
        // If the search read past the right column, it would meet this text, and the items found
        // would change.
        put(3, 20 + static_cast<int>(c.cells.size()), "XYZ");   // beyond the range
        // The right column belongs to the range: ten cells from column 20 end at 29.
        int count = menu_find_row_items(20, 3, 20 + static_cast<int>(c.cells.size()) - 1);
        std::vector<Found> found;
        for (int i = 0; i < count; i++) {
            const MenuItem& item = menu_items()[i];
            found.push_back({item.key, item.row, item.column, item.width});
        }
        EXPECT_EQ(spell(found), spell(c.expected)) << spell(count);
    });
}

// A vertical bar over rows 5..8 (1-based 6..9), columns 10..29 (11..30).
void four_rows(const char* a, const char* b, const char* c, const char* d) {
    blank_screen();
    put(5, 10, a);
    put(6, 10, b);
    put(7, 10, c);
    put(8, 10, d);
}

// One run of a bar: the scripted keys, the three settings passed to menu_select(), and the end
// code and 0-based item expected afterwards.
struct Bar {
    std::vector<uint16_t> keys;
    int start, letter_mode, edge_mode;
    int end_code, item;
};

void run_vertical(const char* what, const Bar& bar, const char* rows[4]) {
    Sim sim(with_mouse(false));
    runtime_reset();
    four_rows(rows[0], rows[1], rows[2], rows[3]);
    for (uint16_t k : bar.keys) sim.key(k);
    // 11, 6, 30 and 9 are the 1-based form of the area four_rows() fills. The result only says
    // that the bar ran; how it ended is read from menu_end_key() and menu_item().
    EXPECT_EQ(menu_select(11, 6, 30, 9, bar.start, normal, highlight, bar.letter_mode, bar.edge_mode), 0)
        << what;
    EXPECT_EQ(menu_end_key(), bar.end_code) << what;
    EXPECT_EQ(menu_item(), bar.item) << what;
    EXPECT_TRUE(table_is_empty()) << what;
    // The colours stay after the bar ends: the chosen item is highlighted over its full width and
    // the other three are normal. ASSERT stops at the first wrong cell instead of reporting up to
    // 80, and it needs a function that returns void, as this one does.
    for (int i = 0; i < 4; i++)
        for (int column = 10; column < 30; column++)
            ASSERT_EQ(sim.attr(5 + i, column), i == bar.item ? highlight : normal)
                << what << " row " << i << "column " << column;
}

TEST(MenuSelect, KeysOnAVerticalBar) {
    // Two names with A, not next to each other, so a letter has to search beyond the next item and
    // wrap round.
    const char* abca[4] = {"Alpha", "Bravo", "Also", "Charlie"};
    struct Case {
        const char* what;
        Bar bar;
    };
    // Enter ends with 2, Escape and Space with 1, other ending keys with their scan code. The
    // start is the low byte taken as signed: 0x101 gives item 1, while FFh is -1 and, like a
    // number past the end, gives the last item. For a, b, a the bar goes from Alpha to Also, back
    // to Bravo and on to Also, the next A from there.
    const Case cases[] = {
        {"a moves to the next A, wrapping", {{'a', key::f1}, 0, 1, 0, 0x3B, 2}},
        {"a, a comes back to the first", {{'a', 'a', key::f1}, 0, 1, 0, 0x3B, 0}},
        {"a, b, a", {{'a', 'b', 'a', key::enter}, 0, 1, 0, 2, 2}},
        {"a letter only the current item has stays", {{'c', 'c', key::enter}, 0, 1, 0, 2, 3}},
        {"an unmatched letter is dropped in mode 1", {{'x', key::enter}, 1, 1, 0, 2, 1}},
        {"start item 7 of 4 starts on the last", {{key::enter}, 7, 1, 0, 2, 3}},
        {"a start negative as a signed byte", {{key::enter}, 0xFF, 1, 0, 2, 3}},
        {"only the low byte of the start counts", {{key::enter}, 0x101, 1, 0, 2, 1}},
        {"edge mode 0: Up on the first wraps", {{key::up, key::enter}, 0, 1, 0, 2, 3}},
        {"edge mode 0: Down on the last wraps", {{key::down, key::enter}, 3, 1, 0, 2, 0}},
        {"edge mode 1: Up on the first ends", {{key::up}, 0, 1, 1, 0x48, 0}},
        {"edge mode 1: Down on the last ends", {{key::down}, 3, 1, 1, 0x50, 3}},
        {"edge mode 1: Down inside moves", {{key::down, key::down, key::enter}, 0, 1, 1, 2, 2}},
        {"Home and End", {{key::end, key::f1}, 1, 1, 0, 0x3B, 3}},
        {"Home", {{key::home, key::escape}, 2, 1, 0, 1, 0}},
        {"Space ends like Escape", {{key::space}, 2, 1, 0, 1, 2}},
        {"F1 ends with its scan code", {{key::f1}, 1, 1, 0, 0x3B, 1}},
        {"Left in a vertical bar ends with 4Bh", {{key::left}, 1, 1, 0, 0x4B, 1}},
        {"Page Down ends with 51h", {{key::down, key::page_down}, 1, 3, 1, 0x51, 2}},
    };
    for_each_case(cases, [&](const Case& c) { run_vertical(c.what, c.bar, abca); });
}

TEST(MenuSelect, LetterModeThreeLeavesKeysForTheCaller) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        int end_code, item;
        // The full key code, as the buffer still holds it after the bar has ended.
        uint16_t left_in_buffer;   // 0: empty
    };
    // Enter, Escape and unmatched keys end the bar but are left for the caller to read. A matched
    // letter and F1 are taken out. An unmatched key gives the same end code as Enter, so only the
    // key still waiting tells them apart.
    const Case cases[] = {
        {"Enter stays", {key::enter}, 2, 0, key::enter},
        {"Escape stays", {key::escape}, 1, 0, key::escape},
        {"an unmatched x stays", {key::of_char('x')}, 2, 0, key::of_char('x')},
        {"a matched letter is read", {key::of_char('c'), key::f1}, 0x3B, 3, 0},
        {"Tab matches nothing", {key::tab}, 2, 0, key::tab},
    };
    for_each_case(cases, [&](const Case& c) {
        Sim sim(with_mouse(false));
        runtime_reset();
        four_rows("Alpha", "Bravo", "Also", "Charlie");
        for (uint16_t k : c.keys) sim.key(k);
        EXPECT_EQ(menu_select(11, 6, 30, 9, 0, normal, highlight, 3, 1), 0);
        EXPECT_EQ(menu_end_key(), c.end_code);
        EXPECT_EQ(menu_item(), c.item);
        // waiting has a value of its own because it is looked at only when a key is there.
        uint16_t waiting = 0;
        bool any = bios_key_available(&waiting);
        EXPECT_EQ(any ? waiting : 0, c.left_in_buffer);
        EXPECT_TRUE(table_is_empty());
    });
}

TEST(MenuSelect, HorizontalBarKeysAndPainting) {
    struct Case {
        const char* what;
        Bar bar;
    };
    // Left and Right move this bar, and Up ends it even in edge mode 0, just as Left ends a
    // vertical one. Edge mode only decides what happens at the first and last item.
    const Case cases[] = {
        {"Right on the last ends with 4Dh", {{key::right, key::right}, 0, 1, 1, 0x4D, 1}},
        {"Left on the first ends with 4Bh", {{key::left}, 0, 1, 1, 0x4B, 0}},
        {"edge mode 0 wraps", {{key::right, key::right, key::enter}, 0, 1, 0, 2, 0}},
        {"Up in a horizontal bar ends with 48h", {{key::up}, 1, 1, 0, 0x48, 1}},
        {"letters", {{'d', key::enter}, 0, 1, 0, 2, 1}},
    };
    for_each_case(cases, [&](const Case& c) {
        Sim sim(with_mouse(false));
        runtime_reset();
        blank_screen();
        put(3, 20, "  ABC  DE ");
        for (uint16_t k : c.bar.keys) sim.key(k);
        EXPECT_EQ(
            menu_select_row(21, 4, 30, c.bar.start, normal, highlight, c.bar.letter_mode, c.bar.edge_mode),
            0);
        EXPECT_EQ(menu_end_key(), c.bar.end_code);
        EXPECT_EQ(menu_item(), c.bar.item);
        EXPECT_TRUE(table_is_empty());
        // Items: columns 21..25 and 26..29; the first cell keeps its attribute.
        EXPECT_EQ(sim.attr(3, 20), window);
        // The items meet between columns 25 and 26 without a gap, so each of the nine cells is
        // either highlighted or normal. The cells on both sides of them keep the window attribute.
        for (int column = 21; column <= 29; column++) {
            bool in_result = c.bar.item == 0 ? column <= 25 : column >= 26;
            EXPECT_EQ(sim.attr(3, column), in_result ? highlight : normal) << "column " << column;
        }
        EXPECT_EQ(sim.attr(3, 30), window);
    });
}

TEST(MenuSelect, MouseClicksEndOnTheItemUnderThePointer) {
    struct Case {
        const char* what;
        int dy;             // mickeys; 16 move a vertical bar by one item
        uint16_t buttons;   // driver bits
        int end_code, item;
    };
    // 32 mickeys are two items at 16 each. 500 would be 31 items, but the pointer stops at the
    // last. The end codes exchange left and right against the driver bits, so a left click ends
    // like Enter with 2 and a right click like Escape with 1.
    const Case cases[] = {
        {"left click two items down", 32, 1, 2, 2},
        {"right click where it starts", 0, 2, 1, 0},
        {"both buttons", 16, 3, 3, 1},
        {"middle", 48, 4, 4, 3},
        {"pointer held at the last item", 500, 1, 2, 3},
    };
    for_each_case(cases, [&](const Case& c) {
        Sim sim(with_mouse(true));
        runtime_reset();
        mouse_init();
        four_rows("Alpha", "Bravo", "Also", "Charlie");
        if (c.dy) sim.mouse_move(0, c.dy);
        // The script never releases the button, so the bar has to end on the press.
        sim.mouse_buttons(c.buttons);
        EXPECT_EQ(menu_select(11, 6, 30, 9, 0, normal, highlight, 1, 0), 0);
        EXPECT_EQ(menu_end_key(), c.end_code);
        EXPECT_EQ(menu_item(), c.item);
        EXPECT_TRUE(table_is_empty());
        EXPECT_EQ(sim.attr(5 + c.item, 10), highlight);
    });
}

TEST(MenuSelect, MouseOnAHorizontalBar) {
    Sim sim(with_mouse(true));
    runtime_reset();
    mouse_init();
    blank_screen();
    // The 19 characters fill columns 20..38, which are 21..39 in the call, and the two blanks at
    // the end leave Cancel clear of the right column.
    put(3, 20, "  Yes  No  Cancel  ");
    // 64 / 32 = 2 items on, from Yes to Cancel.
    sim.mouse_move(64, 0).mouse_buttons(1);   // 32 mickeys an item
    EXPECT_EQ(menu_select_row(21, 4, 39, 0, normal, highlight, 1, 0), 0);
    EXPECT_EQ(menu_end_key(), 2);
    EXPECT_EQ(menu_item(), 2);
}

TEST(MenuSelect, BadAreaAndNoItemsKeepEndCodeAndItem) {
    Sim sim(with_mouse(false));
    runtime_reset();
    four_rows("Alpha", "Bravo", "Also", "Charlie");
    // A normal run first leaves 3Ch and item 2 behind. Neither is a value that a fresh start would
    // be likely to show, so a refused call that resets them is noticed.
    sim.key(key::f2);
    // ASSERT, because the checks that follow mean nothing unless this run left these values.
    ASSERT_EQ(menu_select(11, 6, 30, 9, 2, normal, highlight, 1, 0), 0);
    ASSERT_EQ(menu_end_key(), 0x3C);
    ASSERT_EQ(menu_item(), 2);
    // Taken after the first bar has painted its rows, so the refused calls are compared with that
    // state and not with a blank screen.
    std::string attributes = sim.attributes();
    struct Case {
        const char* what;
        int left, top, right, bottom;
        int result;
    };
    // The texts stand in the 1-based rows 6..9, so rows 15..20 are a valid area with nothing in
    // it. That gives menu_no_items, which callers can tell from an area that does not fit the
    // screen.
    const Case cases[] = {
        {"left column 0", 0, 6, 30, 9, menu_bad_area},
        {"top row 0", 11, 0, 30, 9, menu_bad_area},
        {"bottom above top", 11, 9, 30, 6, menu_bad_area},
        {"right column 81", 11, 6, 81, 9, menu_bad_area},
        {"bottom row 26", 11, 6, 30, 26, menu_bad_area},
        {"right left of left", 30, 6, 11, 9, menu_bad_area},
        {"blank rows only", 11, 15, 30, 20, menu_no_items},
    };
    for_each_case(cases, [&](const Case& c) {
        EXPECT_EQ(menu_select(c.left, c.top, c.right, c.bottom, 0, normal, highlight, 1, 0), c.result);
        EXPECT_EQ(menu_end_key(), 0x3C);
        EXPECT_EQ(menu_item(), 2);
        EXPECT_TRUE(table_is_empty());
        EXPECT_EQ(sim.attributes(), attributes);
    });
    // The same for a row: row 20 is valid but blank, row 26 is below the screen, and left column
    // 41 lies right of 40.
    EXPECT_EQ(menu_select_row(21, 20, 40, 0, normal, highlight, 1, 0), menu_no_items);
    EXPECT_EQ(menu_select_row(21, 26, 40, 0, normal, highlight, 1, 0), menu_bad_area);
    EXPECT_EQ(menu_select_row(41, 4, 40, 0, normal, highlight, 1, 0), menu_bad_area);
    EXPECT_EQ(menu_end_key(), 0x3C);
    EXPECT_EQ(menu_item(), 2);
    EXPECT_TRUE(table_is_empty());
}

TEST(MenuSelect, ABarWithoutAnyKeyOrMouseWaitsWithoutSpinning) {
    // The script runs dry: the simulator's clock must move, or the run
    // would never be found stuck.
    Sim sim(with_mouse(true));
    runtime_reset();
    mouse_init();
    // One simulated second without a script step counts as stuck. It has to be set before the bar
    // starts, since menu_select() leaves only by the exception here.
    sim.set_stuck_after(1);
    four_rows("Alpha", "Bravo", "Also", "Charlie");
    EXPECT_THROW(menu_select(11, 6, 30, 9, 0, normal, highlight, 1, 0), SimStuck);
}

}   // namespace
