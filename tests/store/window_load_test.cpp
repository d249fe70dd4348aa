// Loading windows by name: the library first, window files after, the name
// rules, and records refused as invalid data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mxwin.h"
#include "platform/dos_crt.h"
#include "platform/sim/sim.h"
#include "tests/support/cases.h"
#include "tests/support/window_files.h"

namespace {

struct WindowLoad : ::testing::Test {
    ScratchDir scratch;
    Sim sim;
    void SetUp() override {
        runtime_reset();
        write_file("MX.WLB", make_library({{"BOX", make_record(1, 1, 3, 3)},
                                           {"MSGBOX", make_record(2, 1, 3, 3)},
                                           {"WIDE", make_record(3, 1, 3, 3)}}));
        ASSERT_EQ(wl_open("MX"), 0);
    }
};

// Loads into slot 0: the code, and the column that the image came with
// (which tells the library's member from each window file).
void put_back_slot_zero() { slot_free(0); }

struct Loaded {
    int code;
    int column;
};
Loaded load(const char* name) {
    int code = win_load(name, 0);
    return {code, code == 0 ? win_col(0) : -1};
}

TEST_F(WindowLoad, NameRules) {
    std::filesystem::create_directory("DIR");
    std::filesystem::create_directory("SUB.WIN");
    write_file("BOX.WIN", make_record(10, 1, 3, 3));
    write_file("OTHER.WIN", make_record(11, 1, 3, 3));
    write_file("DIR/BOX.WIN", make_record(12, 1, 3, 3));
    write_file("PLAIN", make_record(13, 1, 3, 3));
    write_file("ODD.EXT", make_record(14, 1, 3, 3));
    struct Case {
        const char* name;
        int code;
        int column;   // 1-based
    };
    const Case cases[] = {
        {"BOX", 0, 2},   // in the library
        {"box", 0, 2},   // upper-cased first
        {"msgbox", 0, 3},
        {"other", 0, 12},      // not in the library: OTHER.WIN
        {"C:BOX", 0, 11},      // a file name: C:BOX.WIN, the library not asked
        {"DIR\\BOX", 0, 13},   // DIR\BOX.WIN
        {"dir\\box.win", 0, 13},
        {"BOX.WIN", 0, 11},   // a '.': opened unchanged
        {"ODD.EXT", 0, 15},
        {"PLAIN.", 0, 14},                  // a final '.': PLAIN, no extension
        {"DIR\\..\\PLAIN", 0, 14},          // holds a '.': opened without an extension
        {"DIR\\..\\BOX", dos_enoent, -1},   // ..\BOX, not ..\BOX.WIN
        {"NOWHERE", dos_enoent, -1},
        {"DIR", dos_enoent, -1},   // DIR.WIN: the directory DIR is not tried
        {"SUB", 5, -1},            // SUB.WIN is a directory, never opened as a file
        {"C:NOWHERE", dos_enoent, -1},
    };
    for_each_case(cases, [&](const Case& c) {
        Loaded got = load(c.name);
        EXPECT_EQ(got.code, c.code);
        EXPECT_EQ(got.column, c.column);
        EXPECT_EQ(dos_errno, c.code);
    });
}

Bytes with(Bytes record, size_t at, uint8_t value) {
    record[at] = value;
    return record;
}

// A full-screen record of exactly 4,010 bytes (data length 4,003).
Bytes longest_record() {
    std::vector<uint8_t> cells;
    for (int i = 0; i < 2000; ++i) {
        cells.push_back(static_cast<uint8_t>('a' + i % 2));
        cells.push_back(static_cast<uint8_t>(0x17 + i % 2));
    }
    Bytes data(4008);
    img_encode(cells.data(), 2000, data.data(), 4008);
    data.resize(4003);
    return record_with_data(4003, 0, 0, 80, 25, data);
}

struct RecordCase {
    const char* what;
    Bytes record;
    int code;          // as a window file
    int member_code;   // as a library member followed by other bytes
};

std::vector<RecordCase> record_cases() {
    Bytes good = make_record(5, 4, 10, 3);
    Bytes longer = good, shorter = good;
    longer.push_back(0);
    shorter.pop_back();
    Bytes longest = longest_record();
    Bytes beyond = longest;
    beyond.push_back(0x99);
    return {
        {"valid", good, 0, 0},
        {"one byte longer than its length", longer, 13, 0},
        {"one byte shorter than its length", shorter, 13, 0},
        {"kind 2", with(good, rec_kind, 2), 13, 13},
        {"width 0", with(good, rec_width, 0), 13, 13},
        {"height 0", with(good, rec_height, 0), 13, 13},
        {"width 81", with(with(good, rec_column, 0), rec_width, 81), 13, 13},
        {"height 26", with(with(good, rec_row, 0), rec_height, 26), 13, 13},
        {"off the right edge", with(good, rec_column, 71), 13, 13},
        {"off the bottom", with(good, rec_row, 23), 13, 13},
        {"header cut short", Bytes(good.begin(), good.begin() + record_header_size - 1), 13, 13},
        {"empty", {}, 13, 13},
        {"4,010 bytes", longest, 0, 0},
        {"4,011 bytes, length 4,003: the first 4,010 taken", beyond, 0, -1},
        {"4,011 bytes, length 4,004", with(with(beyond, rec_length, 4004 & 0xFF), rec_length + 1, 4004 >> 8),
         13, -1},
    };
}

TEST_F(WindowLoad, WindowFilesAreChecked) {
    for_each_case(record_cases(), [&](const RecordCase& c) {
        write_file("CASE.WIN", c.record);
        put_back_slot_zero();
        EXPECT_EQ(win_load("case", 0), c.code);
        EXPECT_EQ(dos_errno, 0);
        EXPECT_EQ(win_col(0), c.code == 0 ? c.record[rec_column] + 1 : -1);
    });
}

// The same checks on library members, which are followed by other bytes.
TEST_F(WindowLoad, LibraryMembersAreChecked) {
    for_each_case(record_cases(), [&](const RecordCase& c) {
        if (c.member_code < 0) return;   // a member is read as 4,010 bytes at most
        Bytes trailer(4020, 0x42);
        write_file("CASE.WLB",
                   make_library({{"AAA", make_record(0, 0, 1, 1)}, {"CASE", c.record}, {"ZZZ", trailer}}));
        ASSERT_EQ(wl_open("CASE"), 0);
        put_back_slot_zero();
        int expected = c.member_code;
        EXPECT_EQ(win_load("CASE", 0), expected);
        EXPECT_EQ(win_col(0), expected == 0 ? c.record[rec_column] + 1 : -1);
    });
    // A length that claims more than the file holds.
    Bytes good = make_record(5, 4, 10, 3);
    write_file("CASE.WLB",
               make_library({{"CASE", with(good, rec_length, static_cast<uint8_t>(good[rec_length] + 1))}}));
    ASSERT_EQ(wl_open("CASE"), 0);
    EXPECT_EQ(win_load("CASE", 0), 13);
    // An offset past the end of the file.
    Bytes file = make_library({{"CASE", good}});
    file[4 + 8 + 1] = 0x40;
    write_file("CASE.WLB", file);
    ASSERT_EQ(wl_open("CASE"), 0);
    put_back_slot_zero();
    EXPECT_EQ(win_load("CASE", 0), 13);
    EXPECT_EQ(win_col(0), -1);
}

TEST_F(WindowLoad, ImageTooBigForTheStoreLeavesTheSlotEmpty) {
    write_file("BIG.WIN", longest_record());
    ASSERT_EQ(win_load("BIG", 1), 0);
    ASSERT_EQ(win_load("BIG", 2), 0);
    EXPECT_EQ(store_free_space(), 8192 - 2 * 4010);
    put_back_slot_zero();
    ASSERT_EQ(win_load("BOX", 0), 0);
    EXPECT_NE(win_load("BIG", 0), 0);   // BOX released, BIG still does not fit
    EXPECT_EQ(win_col(0), -1);
    EXPECT_EQ(store_free_space(), 8192 - 2 * 4010);
    EXPECT_EQ(win_load("BIG", 2), 0);   // its own slot's record makes room
}

TEST_F(WindowLoad, LongNamesAreRefused) {
    std::string name(80, 'B');
    EXPECT_EQ(win_load(name.c_str(), 0), dos_enotdir);
    EXPECT_EQ(dos_errno, dos_enotdir);
    EXPECT_EQ(win_col(0), -1);
}

}
