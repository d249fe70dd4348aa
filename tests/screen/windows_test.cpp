// Opening and closing windows from window files: nesting, and failures
// that leave the store and the screen as they were.
#include <cstdio>
#include <string>

#include "screen_fixture.h"
#include "tests/support/cases.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/window_record.h"

namespace {

struct Windows : ScreenTest {
    ScratchDir scratch;
    // This is initialized from scratch, so it must stay declared after it.
    std::string dir = scratch.path();

    // A window file NAME.WIN holding one image of W x H cells: character
    // `fill` plus the row and column, attribute `attr`. The name it opens by.
    std::string write_window(const std::string& name, int col, int row, int W, int H, char fill,
                             uint8_t attr) {
        std::vector<uint8_t> chars, attrs;
        for (int r = 0; r < H; r++)
            for (int c = 0; c < W; c++) {
                // The characters cycle through 20 values from `fill`, so a cell's value depends on
                // its place in the image and a shifted image shows up.
                chars.push_back(static_cast<uint8_t>(fill + (r * W + c) % 20));
                attrs.push_back(attr);
            }
        // Each plane as a run of one and a literal of the rest.
        std::vector<uint8_t> data;
        // Counts are two bytes, low byte first. A 30 x 12 image has 360 cells, so each plane is a
        // run of 1, then the count 359 as 0x67 0x01 and 359 literal bytes.
        for (auto* plane : {&chars, &attrs}) {
            data.insert(data.end(), {1, 0, (*plane)[0]});
            size_t rest = plane->size() - 1;
            // A plane of one cell is complete after its run, so no literal follows.
            if (rest == 0) continue;
            data.insert(data.end(), {static_cast<uint8_t>(rest), static_cast<uint8_t>(rest >> 8)});
            data.insert(data.end(), plane->begin() + 1, plane->end());
        }
        Bytes record = record_with_data(static_cast<int>(data.size()), col, row, W, H, data);
        FILE* f = std::fopen((dir + "/" + name + ".WIN").c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(record.data(), 1, record.size(), f);
        std::fclose(f);
        // The window is opened by a name without the .WIN that the file on disk carries.
        return "X:" + dir + "/" + name;
    }

    static int free_slots() {
        int n = 0;
        // A width of -1 marks an empty slot; there are 32 in all.
        for (int s = 0; s < 32; s++) n += win_width(s) == -1;
        return n;
    }
};

TEST_F(Windows, NestedWindowsCloseBackToTheScreenTheyCovered) {
    std::string outer = write_window("OUTER", 10, 4, 30, 12, 'A', 0x17);
    std::string inner = write_window("INNER", 25, 8, 20, 6, 'a', 0x70);
    fill_background();
    std::vector<uint16_t> before = screen_copy();

    int h1 = win_open(outer.c_str(), 2, 1);
    ASSERT_GE(h1, 0);
    // The file's column 10 and row 4 count from 0, while win_col and win_row count from 1.
    EXPECT_EQ(win_col(h1), 11);
    EXPECT_EQ(win_row(h1), 5);
    EXPECT_EQ(win_width(h1), 30);
    EXPECT_EQ(win_height(h1), 12);
    EXPECT_EQ(cell(4, 10), 0x1700 | 'A');
    EXPECT_EQ(free_slots(), 31) << "the image's slot is released once it is shown";
    scr_put_text(scr_at(6, 12), 5, 0x4F, "HELLO");   // drawn into the window only

    // The inner window covers columns 25 to 44 and rows 8 to 13. The outer one ends at column 39,
    // so the inner one lies partly over it and partly over the bare screen.
    int h2 = win_open(inner.c_str(), 22, 1);
    ASSERT_GE(h2, 0);
    EXPECT_NE(h2, h1);
    EXPECT_EQ(cell(8, 25), 0x7000 | 'a');
    scr_put_text(scr_at(9, 26), 3, 0x4F, "BYE");

    // The windows close in the reverse order of opening, because each puts back the cells it found
    // when it opened.
    EXPECT_EQ(win_close(h2, 23, 2), 0);
    EXPECT_EQ(cell(6, 12), 0x4F00 | 'H') << "the inner window's background";
    // (8,25) is row 4, column 15 of the outer image: cell 135, and 135 % 20 = 15 gives 'P'.
    EXPECT_EQ(cell(8, 25), 0x1700 | static_cast<uint16_t>('A' + (4 * 30 + 15) % 20));
    EXPECT_EQ(win_close(h1, 23, 2), 0);
    EXPECT_EQ(screen_copy(), before);
    EXPECT_EQ(free_slots(), 32);
    EXPECT_EQ(store_free_space(), store_size);
    EXPECT_EQ(win_close(h1, 23, 2), -1) << "a closed handle";
    EXPECT_EQ(win_close(-1, 23, 2), -1);
    EXPECT_EQ(screen_copy(), before);
}

TEST_F(Windows, OneFreeSlotIsNotEnough) {
    std::string name = write_window("BOX", 5, 5, 10, 4, 'x', 0x07);
    fill_background();
    // One-cell captures take slots 0 to 30 and leave only slot 31. Opening needs two at once, one
    // for the image and one for the screen beneath it.
    for (int s = 0; s < 31; s++) {
        scr_capture(1, 1, 1, 1, s);
    }
    ASSERT_EQ(slot_find_free(), 31);
    // Space is measured after the captures, so the comparison below shows whether the failed open
    // gave back what it had stored.
    int space = store_free_space();
    std::vector<uint16_t> before = screen_copy();
    EXPECT_EQ(win_open(name.c_str(), 22, 1), -1);
    EXPECT_EQ(slot_find_free(), 31);
    EXPECT_EQ(win_width(31), -1);
    EXPECT_EQ(store_free_space(), space);
    EXPECT_EQ(screen_copy(), before);

    scr_capture(1, 1, 1, 1, 31);
    EXPECT_EQ(win_open(name.c_str(), 22, 1), -1) << "no slot at all";
    // The last capture accounts for the whole difference: one cell encodes to six bytes, a
    // three-byte run per plane, and the record takes seven more. The failed open takes none.
    EXPECT_EQ(store_free_space(), space - 7 - 6);
}

TEST_F(Windows, WindowsOffTheScreenAreNotOpened) {
    struct Case {
        int col, row, W, H;
    } cases[] = {{71, 5, 10, 4}, {5, 22, 10, 4}, {70, 22, 10, 4}, {71, 21, 10, 4}};
    for_each_case(
        cases, [](const auto& c) { return std::to_string(c.col) + "," + std::to_string(c.row); },
        [&](const auto& c) {
            std::string name = write_window("OFF", c.col, c.row, c.W, c.H, 'o', 0x07);
            fill_background();
            std::vector<uint16_t> before = screen_copy();
            EXPECT_EQ(win_open(name.c_str(), 22, 1), -1);
            EXPECT_EQ(screen_copy(), before);
            EXPECT_EQ(free_slots(), 32);
            EXPECT_EQ(store_free_space(), store_size);
        });
    // The largest one that fits, at the bottom right corner.
    std::string name = write_window("FITS", 70, 21, 10, 4, 'o', 0x07);
    // 70 + 10 = 80 and 21 + 4 = 25, so both limits are met exactly.
    int h = win_open(name.c_str(), 22, 1);
    EXPECT_GE(h, 0);
    // The corner shows the image's last cell, number 39 of 40 counted from 0, so its character is
    // 'o' + 19.
    EXPECT_EQ(cell(24, 79), 0x0700 | static_cast<uint16_t>('o' + 39 % 20));
}

TEST_F(Windows, MissingWindowLeavesTheStoreAlone) {
    fill_background();
    std::vector<uint16_t> before = screen_copy();
    // No such file was written, so the open must fail without keeping a slot or any store space.
    EXPECT_EQ(win_open(("X:" + dir + "/NOSUCH").c_str(), 22, 1), -1);
    EXPECT_EQ(free_slots(), 32);
    EXPECT_EQ(store_free_space(), store_size);
    EXPECT_EQ(screen_copy(), before);
}

}   // namespace
