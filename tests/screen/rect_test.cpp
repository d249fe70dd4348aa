// Rectangles: boxes, fills, attribute painting, scrolling and capture.
#include <string>

#include "platform/pc/pc_probes.h"
#include "screen_fixture.h"
#include "tests/support/cases.h"
#include "winlib/screen/screen_trace.h"

namespace {

using Rect = ScreenTest;

// The characters of screen rows top..bottom, columns left..right (0-based).
std::string chars(int top, int left, int bottom, int right) {
    // The low byte of a cell is its character. Rows are joined by a bar with none at the end, so a
    // whole box compares as one string.
    std::string out;
    for (int r = top; r <= bottom; r++) {
        for (int c = left; c <= right; c++) out += static_cast<char>(ScreenTest::cell(r, c) & 0xFF);
        if (r < bottom) out += '|';
    }
    return out;
}

int box_test(int left, int top, int right, int bottom, int attribute) {
    // Nine different letters show which argument each cell came from: corners a, b, c, d, then
    // top, bottom, left and right edge, and s for a box of a single cell.
    return scr_box(left, top, right, bottom, attribute, 'a', 'b', 'c', 'd', 't', 'u', 'l', 'r', 's');
}

TEST_F(Rect, BoxShapes) {
    // In a box one column wide both sides fall on the same cells: the two ends show the left glyph
    // and the cells between them the right one. One row shows the top glyph throughout.
    struct Case {
        int left, top, right, bottom;
        std::string want;
    } cases[] = {
        {5, 5, 9, 8, "atttb|l...r|l...r|cuuud"},
        {9, 8, 5, 5, "atttb|l...r|l...r|cuuud"},   // corners in any order
        {9, 5, 5, 8, "atttb|l...r|l...r|cuuud"},
        {5, 5, 6, 6, "ab|cd"},
        {5, 5, 5, 5, "s"},
        {5, 5, 9, 5, "ttttt"},
        {5, 5, 5, 9, "l|r|r|r|l"},
        {5, 5, 5, 6, "l|l"},
        {5, 5, 6, 5, "tt"},
    };
    for_each_case(
        cases,
        [](const auto& c) {
            return std::to_string(c.left) + "," + std::to_string(c.top) + "," + std::to_string(c.right) +
                   "," + std::to_string(c.bottom);
        },
        [&](const auto& c) {
            start(PcAdapter::ega);
            for (int r = 0; r < 25; r++)
                for (int col = 0; col < 80; col++) put(r, col, 0x0100 | '.');
            EXPECT_EQ(box_test(c.left, c.top, c.right, c.bottom, 0x1E), 0);
            // The box calls count from 1 and the cell helpers from 0. Taking the smaller and
            // larger corner lets the reversed cases use the same checks.
            int l = std::min(c.left, c.right) - 1, t = std::min(c.top, c.bottom) - 1;
            int r = std::max(c.left, c.right) - 1, b = std::max(c.top, c.bottom) - 1;
            EXPECT_EQ(chars(t, l, b, r), c.want);
            // Reaches one cell past each side, hence r - l + 3: for columns 4 to 8 that is 7 dots.
            EXPECT_EQ(chars(t - 1, l - 1, t - 1, r + 1), std::string(r - l + 3, '.'))
                << "row above untouched";
            EXPECT_EQ(cell(b, r) >> 8, 0x1E);
            // There is an inside just when the box has at least three rows and three columns.
            if (b > t + 1 && r > l + 1) {
                EXPECT_EQ(cell(t + 1, l + 1), 0x0100 | '.') << "the inside is not touched";
            }
        });
}

TEST_F(Rect, BoxWritesItsCornersFirst) {
    fill_background();
    record_start();
    box_test(3, 2, 6, 4, 7);
    Recording r = record_stop();
    // Four columns by three rows: 4 corners, 2 cells each for top and bottom, and 1 for each side.
    // Nothing pauses, so all of it is in the tail.
    ASSERT_EQ(r.tail.size(), 10u);
    std::string order;
    for (const auto& w : r.tail) order += static_cast<char>(w.value & 0xFF);
    // Clockwise from the top left, first the corners and then the edges: top, right, bottom, left.
    EXPECT_EQ(order, "abdcttruul");
    EXPECT_EQ(r.tail[1], (Recorded{1, 5, 0x0700 | 'b'}));
    EXPECT_EQ(r.tail[3], (Recorded{3, 2, 0x0700 | 'c'}));
}

TEST_F(Rect, DoubleAndSingleSets) {
    for (int r = 0; r < 25; r++)
        for (int col = 0; col < 80; col++) put(r, col, 0x0100 | '.');
    scr_box_double(1, 1, 3, 3, 0x0F);
    EXPECT_EQ(chars(0, 0, 2, 2), "\xC9\xCD\xBB|\xBA.\xBA|\xC8\xCD\xBC");
    scr_box_single(10, 1, 12, 3, 0x0F);
    EXPECT_EQ(chars(0, 9, 0, 11), "\xDA\xC4\xBF");
    EXPECT_EQ(chars(2, 9, 2, 11), "\xC0\xC4\xD9");
    EXPECT_EQ(chars(1, 11, 1, 11), "\xB3");
    // A one-cell box draws the set's own glyph for that case, 0x09 in the double set and 0xF9 in
    // the single one.
    scr_box_double(20, 20, 20, 20, 0x0F);
    EXPECT_EQ(cell(19, 19), 0x0F09) << "0x09 is the glyph, not a tab";
    scr_box_single(21, 20, 21, 20, 0x0F);
    EXPECT_EQ(cell(19, 20), 0x0FF9);
}

TEST_F(Rect, FillSpreadsOneBlankOverEachRow) {
    fill_background();
    record_start();
    EXPECT_EQ(scr_fill(11, 3, 15, 4, 0x17), 0);
    Recording r = record_stop();
    // Columns 11 to 15 and rows 3 to 4, counted from 1, are columns 10 to 14 and rows 2 to 3 here.
    // The cell is attribute 0x17 over a blank, 0x20.
    for (int row = 2; row <= 3; row++)
        for (int c = 10; c <= 14; c++) EXPECT_EQ(cell(row, c), 0x1720) << row << "," << c;
    EXPECT_EQ(cell(2, 9), background_token(2, 9));
    EXPECT_EQ(cell(2, 15), background_token(2, 15));
    EXPECT_EQ(cell(4, 10), background_token(4, 10));
    // Five columns by two rows, so no cell is written twice; the two entries checked below show
    // the first row going from left to right.
    EXPECT_EQ(r.writes(), 10);
    EXPECT_EQ(r.tail[0], (Recorded{2, 10, 0x1720}));
    EXPECT_EQ(r.tail[4], (Recorded{2, 14, 0x1720}));

    fill_background();
    scr_fill(40, 1, 40, 25, 0x70);   // one column: one blank per row
    for (int row = 0; row < 25; row++) EXPECT_EQ(cell(row, 39), 0x7020);
    EXPECT_EQ(cell(0, 40), background_token(0, 40));

    // On a plain colour adapter every cell of the copy waits for a retrace.
    start(PcAdapter::cga);
    // The adapter has changed, so it must be detected again before the fill; the counters are
    // cleared next to count just the 10 * 2 = 20 cells filled.
    scr_detect();
    pc_clear_stats();
    scr_fill(1, 1, 10, 2, 0x07);
    EXPECT_EQ(pc_stats().retrace_waits, 20u);
    EXPECT_EQ(cell(1, 9), 0x0720);
}

TEST_F(Rect, SetAttrKeepsTheCharacters) {
    fill_background();
    EXPECT_EQ(scr_set_attr(2, 2, 4, 3, 0x71), 0);
    // The expected value joins the old character with the new attribute in the high byte; the two
    // checks after it look just right of and below the rectangle.
    for (int row = 1; row <= 2; row++)
        for (int c = 1; c <= 3; c++) EXPECT_EQ(cell(row, c), (background_token(row, c) & 0xFF) | 0x7100);
    EXPECT_EQ(cell(1, 4), background_token(1, 4));
    EXPECT_EQ(cell(3, 1), background_token(3, 1));
}

TEST_F(Rect, OnlyTheLowByteCounts) {
    fill_background();
    // Taken whole, 0x102 would be column 258, off the screen, and nothing would be drawn.
    scr_fill(0x102, 0x202, 0x103, 0x302, 0x1070);   // 2, 2, 3, 2 and attribute 70h
    EXPECT_EQ(cell(1, 1), 0x7020);
    EXPECT_EQ(cell(1, 2), 0x7020);
    EXPECT_EQ(cell(1, 3), background_token(1, 3));
}

TEST_F(Rect, RectanglesOffTheScreenOrReversedDrawNothing) {
    // Coordinates start at 1, so 0 is as wrong as column 81 or row 26.
    struct Case {
        int left, top, right, bottom;
    } cases[] = {
        {0, 1, 5, 5}, {1, 0, 5, 5}, {75, 1, 81, 5}, {1, 20, 5, 26},
        {6, 1, 5, 5}, {1, 6, 5, 5}, {81, 1, 81, 1},
    };
    fill_background();
    std::vector<uint16_t> before = screen_copy();
    for_each_case(
        cases,
        [&](const auto& c) {
            return std::to_string(c.left) + "," + std::to_string(c.top) + "," + std::to_string(c.right) +
                   "," + std::to_string(c.bottom);
        },
        [&](const auto& c) {
            EXPECT_EQ(scr_fill(c.left, c.top, c.right, c.bottom, 7), -1);
            EXPECT_EQ(scr_set_attr(c.left, c.top, c.right, c.bottom, 7), -1);
            EXPECT_EQ(scr_capture(c.left, c.top, c.right, c.bottom, 5), -1);
            // A refused capture must not leave a window in its slot.
            EXPECT_EQ(win_width(5), -1) << "nothing stored";
            // Boxes take their corners in any order, so the reversed cases are errors for the
            // other calls but not for them.
            bool reversed = c.left > c.right || c.top > c.bottom;
            if (!reversed) {
                EXPECT_EQ(scr_box_double(c.left, c.top, c.right, c.bottom, 7), -1);
            }
            EXPECT_EQ(screen_copy(), before);
        });
}

TEST_F(Rect, ScrollResults) {
    // Scrolling counts from 0, with all bounds included. Result 4 is a rectangle past the right or
    // bottom edge, 1 an unknown direction, 2 a bad height or a vertical count that isn't less than
    // the height, 3 the same for the width. The height and width order is checked for both kinds
    // of direction: a right edge left of the left one gives 3 even when scrolling up.
    struct Case {
        int top, left, bottom, right, direction, count, result;
    } cases[] = {
        {0, 0, 24, 80, 0, 1, 4},   // right column 80: before the direction is looked at
        {0, 0, 25, 79, 9, 1, 4}, {0, 0, 24, 79, 4, 1, 1}, {0, 0, 24, 79, -1, 1, 1},
        {5, 0, 5, 79, 0, 7, 0},                            // one row, up or down: nothing to move
        {5, 0, 5, 79, 1, 0, 0},  {5, 0, 9, 79, 0, 5, 2},   // count = height
        {5, 0, 9, 79, 1, 6, 2},  {5, 10, 9, 9, 0, 1, 3},   // right left of left
        {5, 10, 9, 10, 2, 1, 3},                           // one column, count 1
        {5, 10, 9, 10, 3, 1, 3}, {5, 10, 9, 14, 2, 5, 3}, {9, 10, 5, 14, 2, 1, 2},   // bottom above top
        {9, 10, 5, 14, 3, 1, 2}, {5, 10, 9, 14, 0, 0, 0},
    };
    for_each_case(
        cases,
        [](const auto& c) {
            return std::to_string(c.top) + "," + std::to_string(c.left) + "," + std::to_string(c.bottom) +
                   "," + std::to_string(c.right) + " dir " + std::to_string(c.direction) + " count " +
                   std::to_string(c.count);
        },
        [&](const auto& c) {
            fill_background();
            std::vector<uint16_t> before = screen_copy();
            EXPECT_EQ(scr_scroll(c.top, c.left, c.bottom, c.right, c.direction, c.count), c.result);
            // The one-row cases in the table scroll up or down, which moves nothing; a sideways
            // scroll of one row wouldn't belong under this condition.
            if (c.result != 0 || c.count == 0 || c.top == c.bottom) {
                EXPECT_EQ(screen_copy(), before);
            }
        });
}

TEST_F(Rect, ScrollMovesAndLeavesLinesBehind) {
    struct Case {
        int direction, count;
    } cases[] = {{0, 1}, {0, 2}, {1, 1}, {1, 3}, {2, 1}, {2, 2}, {3, 1}, {3, 4}};
    const int top = 5, left = 10, bottom = 9, right = 19;
    for_each_case(
        cases,
        [](const auto& c) {
            return "direction " + std::to_string(c.direction) + " count " + std::to_string(c.count);
        },
        [&](const auto& c) {
            fill_background();
            ASSERT_EQ(scr_scroll(top, left, bottom, right, c.direction, c.count), 0);
            for (int r = 0; r < 25; r++) {
                for (int col = 0; col < 80; col++) {
                    // Starts from the cell itself, so cells outside the rectangle are checked as
                    // unchanged by the same comparison. Directions 0 to 3 move the content up,
                    // down, left and right. Up by 2 over rows 5 to 9, rows 5 to 7 show what 7 to 9
                    // held, and rows 8 and 9 keep their own cells.
                    int from_r = r, from_c = col;
                    bool inside = r >= top && r <= bottom && col >= left && col <= right;
                    if (inside) {
                        // Cells that the move reaches take the cell count lines away;
                        // the lines left behind keep what they held.
                        if (c.direction == 0 && r + c.count <= bottom) from_r = r + c.count;
                        if (c.direction == 1 && r - c.count >= top) from_r = r - c.count;
                        if (c.direction == 2 && col + c.count <= right) from_c = col + c.count;
                        if (c.direction == 3 && col - c.count >= left) from_c = col - c.count;
                    }
                    ASSERT_EQ(cell(r, col), background_token(from_r, from_c)) << "at " << r << "," << col;
                }
            }
        });
}

TEST_F(Rect, ScrollUpOverRowsFiveToNine) {
    fill_background();
    ASSERT_EQ(scr_scroll(5, 0, 9, 79, 0, 1), 0);
    for (int r = 5; r <= 8; r++) EXPECT_EQ(cell(r, 40), background_token(r + 1, 40));
    // Scrolling doesn't blank the row it leaves, so row 9 shows up twice, here and in row 8.
    EXPECT_EQ(cell(9, 40), background_token(9, 40));
}

TEST_F(Rect, CaptureStoresTheRectangle) {
    fill_background();
    EXPECT_EQ(scr_capture(1, 1, 80, 25, 2), 0);
    // The capture leaves the cells in img_buffer row by row, two bytes each, the character before
    // the attribute.
    for (int i = 0; i < 2000; i++)
        ASSERT_EQ(img_buffer[i * 2] | img_buffer[i * 2 + 1] << 8, background_token(i / 80, i % 80)) << i;
    EXPECT_EQ(win_width(2), 80);
    EXPECT_EQ(win_height(2), 25);

    EXPECT_EQ(scr_capture(5, 3, 8, 4, 6), 0);
    // The place is kept as given, counted from 1, and the size includes both edges: 8 - 5 + 1 = 4
    // and 4 - 3 + 1 = 2.
    EXPECT_EQ(win_col(6), 5);
    EXPECT_EQ(win_row(6), 3);
    EXPECT_EQ(win_width(6), 4);
    EXPECT_EQ(win_height(6), 2);
    // Image row 1, column 3 at 4 cells a row is cell 7 of the buffer, which came from screen row 2
    // + 1 = 3 and column 4 + 3 = 7.
    EXPECT_EQ(img_buffer[(1 * 4 + 3) * 2] | img_buffer[(1 * 4 + 3) * 2 + 1] << 8, background_token(3, 7));
    // Shown back, the capture puts back what it saved.
    scr_fill(1, 1, 80, 25, 7);
    EXPECT_EQ(win_show(-1, -1, 6, 0, 0), 0);
    for (int r = 2; r <= 3; r++)
        for (int c = 4; c <= 7; c++) EXPECT_EQ(cell(r, c), background_token(r, c));
    // The cell just right of the window still holds the blank from the fill, so the window was put
    // back at its own width.
    EXPECT_EQ(cell(2, 8), 0x0720);
}

}   // namespace
