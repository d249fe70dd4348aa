// The display effects: what every effect leaves on the screen, the steps
// that matter most (the dissolve, the rings, push and slide), the effect
// timer, and where win_show puts a window.
#include <algorithm>
#include <set>
#include <utility>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/pc/pc_probes.h"
#include "screen_fixture.h"
#include "tests/support/cases.h"
#include "tests/support/window_record.h"
#include "winlib/screen/screen_trace.h"

namespace {

using Cells = std::set<std::pair<int, int>>;   // (row, column) on the screen

// The pause count of the effects' table, from the frame's measures.
int table_pauses(int effect, int W, int H) {
    // HH and HW are half the height and width, rounded up. S is how many columns go with one row,
    // W / H rounded, and at least 1 so that the divisions hold. For 12x5, 12 % 5 = 2 reaches 5 / 2
    // = 2, so S = 3, HH = 3, HW = 6 and frame = max(3, 8 / 3 = 2) = 3.
    int HH = (H + 1) / 2, HW = (W + 1) / 2;
    int S = H >= W ? 1 : (W % H >= H / 2 ? W / H + 1 : W / H);
    int frame = std::max(HH, (HW + S - 1) / S);
    switch (effect) {
        case 0:
        case 5:
        case 6:
        case 17: return H;
        case 1:
        // Two columns a side for each pause: 8 wide gives (4 + 1) / 2 = 2, and 1 wide gives 0.
        case 2: return (W / 2 + 1) / 2;
        case 3:
        case 4:
        case 15:
        case 16: return W;
        case 7:
        case 22: return frame;
        case 8:
        case 9: return 3;
        case 10: {
            int n = 0;   // a pause every 16th value of k that falls inside the image
            // 1553 shares no factor with 2000, so k from 2000 down to 1 reaches each cell number
            // once. Cell numbers are read as an 80-column grid laid over the image, whatever its
            // width. Both 2000 and 80 are multiples of 16, so a pausing k lands in a column that
            // is a multiple of 16: a 4x3 image pauses on its three column 0 cells, and 80x25 on 25
            // * 5 = 125.
            for (int k = 2000; k >= 16; k -= 16)
                if (1553 * k % 2000 / 80 < H && 1553 * k % 2000 % 80 < W) n++;
            return n;
        }
        case 11:
        case 12:
        case 13:
        case 14: return W + H - 1;
        case 18:
        case 19: return 8;
        case 20:
        case 21: return 4;
        // A single column needs the special case: for 1x6 the formula would give min(4, 1) = 1.
        // For 12x5 it gives min(4, 6 / 3) = 2.
        case 23: return H == 1 || W == 1 ? 0 : std::min(HH + 1, HW / S);
        default: return 0;
    }
}

// The screen after the first `steps` steps, from the background and the writes.
std::vector<uint16_t> screen_after(const Recording& r, int steps) {
    // The screen is rebuilt from the log because the real one holds just the final picture once
    // the effect has ended. Writes are replayed in order, so a later write to a cell wins. Asking
    // for more steps than there were pauses adds the writes made after the last one.
    std::vector<uint16_t> s(2000);
    for (int i = 0; i < 2000; i++) s[i] = background_token(i / 80, i % 80);
    for (int i = 0; i < steps && i < r.pauses(); i++)
        for (const auto& w : r.steps[i]) s[w.row * 80 + w.column] = w.value;
    if (steps > r.pauses())
        for (const auto& w : r.tail) s[w.row * 80 + w.column] = w.value;
    return s;
}

// The set drops order and repeats, so comparing it says which cells were touched and not how
// often; tests that care about repeats also count the writes.
Cells cells_of(const std::vector<Recorded>& writes) {
    Cells out;
    for (const auto& w : writes) out.insert({w.row, w.column});
    return out;
}

// All four bounds are included, and a reversed rectangle gives an empty set.
Cells rect_cells(int top, int left, int bottom, int right) {
    Cells out;
    for (int r = top; r <= bottom; r++)
        for (int c = left; c <= right; c++) out.insert({r, c});
    return out;
}

// The union of two sets, so rings can be spelled as sums of rectangles whose corners overlap.
Cells operator+(Cells a, const Cells& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// Every write of the list puts an image cell at its own place.
void expect_in_place(const std::vector<Recorded>& writes, int L, int T) {
    // The token names the image cell it came from, so a cell drawn at a shifted place fails here
    // even though its position is in the expected set.
    for (const auto& w : writes)
        EXPECT_EQ(w.value, image_token(w.row - T, w.column - L)) << "at " << w.row << "," << w.column;
}

using Effects = ScreenTest;

TEST_F(Effects, EveryEffectLeavesTheImageInsideAndNothingElseChanged) {
    // Among the sizes are a single cell, one column, one row, the whole screen, and windows that
    // end exactly at an edge: 66 + 14 = 80 columns with 17 + 8 = 25 rows, and 21 + 4 = 25 rows at
    // the left edge.
    struct Size {
        int W, H, L, T;
    } sizes[] = {
        {1, 1, 3, 2},   {1, 7, 10, 4},   {9, 1, 20, 10}, {5, 3, 60, 1},  {6, 4, 0, 21},
        {13, 7, 33, 9}, {14, 8, 66, 17}, {40, 8, 3, 2},  {80, 25, 0, 0},
    };
    for (const auto& z : sizes) {
        for (int effect = 0; effect < 24; effect++) {
            SCOPED_TRACE("effect " + std::to_string(effect) + " on " + std::to_string(z.W) + "x" +
                         std::to_string(z.H));
            Recording r = run_effect(effect, z.L, z.T, z.W, z.H);
            EXPECT_EQ(r.pauses(), table_pauses(effect, z.W, z.H));
            int wrong = 0;
            for (int row = 0; row < 25; row++) {
                for (int column = 0; column < 80; column++) {
                    bool inside = row >= z.T && row < z.T + z.H && column >= z.L && column < z.L + z.W;
                    uint16_t want =
                        inside ? image_token(row - z.T, column - z.L) : background_token(row, column);
                    // The count goes up on a mismatch alone, and just the first three per run are
                    // reported, so a broken effect doesn't print up to 2000 failures.
                    if (cell(row, column) != want && wrong++ < 3)
                        ADD_FAILURE() << "cell " << row << "," << column;
                }
            }
            // The final picture can't show a stray write that was later put back, so the log is
            // searched too. Its order doesn't matter here, which is why the tail may come first.
            std::vector<Recorded> all = r.tail;
            for (const auto& step : r.steps) all.insert(all.end(), step.begin(), step.end());
            for (const auto& w : all)
                ASSERT_TRUE(w.row >= z.T && w.row < z.T + z.H && w.column >= z.L && w.column < z.L + z.W)
                    << "a write outside the window at " << w.row << "," << w.column;
        }
    }
}

TEST_F(Effects, DissolveOrderAndPauses) {
    Recording full = run_effect(10, 0, 0, 80, 25);
    EXPECT_EQ(full.writes(), 2000);
    EXPECT_EQ(full.pauses(), 125);
    // Stops the test before steps[0] and steps[1] are indexed, as the checks above let it go on.
    ASSERT_GE(full.pauses(), 2);
    EXPECT_EQ(full.steps[0], (std::vector<Recorded>{{0, 0, image_token(0, 0)}}));
    // Cells for k = 1999 to 1995. 1553 * 1999 % 2000 = 447, which is row 5, column 47; each
    // further k adds 447, modulo 2000, so 894 is row 11, column 14. The first step holds one cell
    // because k = 2000 is itself a multiple of 16 and pauses at once.
    std::vector<std::pair<int, int>> next = {{5, 47}, {11, 14}, {16, 61}, {22, 28}, {2, 75}};
    for (size_t i = 0; i < next.size(); i++) {
        auto [row, column] = next[i];
        EXPECT_EQ(full.steps[1].at(i), (Recorded{row, column, image_token(row, column)})) << i;
    }
    std::vector<Recorded> all = full.tail;
    for (const auto& step : full.steps) all.insert(all.end(), step.begin(), step.end());
    // With 2000 writes counted above, 2000 different cells mean that none was written twice.
    EXPECT_EQ(cells_of(all).size(), 2000u) << "every cell once";

    Recording small = run_effect(10, 30, 10, 4, 3);
    EXPECT_EQ(small.writes(), 12);
    EXPECT_EQ(small.pauses(), 3);
}

TEST_F(Effects, OpenCentreRingsOnTwelveByFive) {
    const int L = 20, T = 6;
    Recording r = run_effect(22, L, T, 12, 5);
    // Fatal, since the loop below indexes three steps.
    ASSERT_EQ(r.pauses(), 3);
    EXPECT_TRUE(r.tail.empty());
    // The frame grows by one row and S = 3 columns a side. These two blocks, three columns wide,
    // are drawn again in the last step although the second step has covered them already; the sets
    // record where each step writes, not what is new.
    Cells sides13 = rect_cells(T + 1, L + 0, T + 3, L + 2) + rect_cells(T + 1, L + 9, T + 3, L + 11);
    Cells want[3] = {
        rect_cells(T + 2, L + 3, T + 2, L + 8),
        rect_cells(T + 1, L, T + 1, L + 11) + rect_cells(T + 3, L, T + 3, L + 11) +
            rect_cells(T + 2, L, T + 2, L + 2) + rect_cells(T + 2, L + 9, T + 2, L + 11),
        rect_cells(T, L, T, L + 11) + rect_cells(T + 4, L, T + 4, L + 11) + sides13,
    };
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(cells_of(r.steps[i]), want[i]) << "step " << i << ": " << spell(r.steps[i]);
        expect_in_place(r.steps[i], L, T);
    }
}

TEST_F(Effects, CloseCentreRingsOnTwelveByFiveThenTheWholeImage) {
    const int L = 20, T = 6;
    Recording r = run_effect(23, L, T, 12, 5);
    ASSERT_EQ(r.pauses(), 2);
    // The first ring is rows 0 and 4 plus three columns at each side, 42 cells; the second is the
    // 6x3 block left in the middle, 18 cells. Together they already cover all 60.
    Cells want[2] = {
        rect_cells(T, L, T, L + 11) + rect_cells(T + 4, L, T + 4, L + 11) +
            rect_cells(T + 1, L, T + 3, L + 2) + rect_cells(T + 1, L + 9, T + 3, L + 11),
        rect_cells(T + 1, L + 3, T + 1, L + 8) + rect_cells(T + 3, L + 3, T + 3, L + 8) +
            rect_cells(T + 2, L + 3, T + 2, L + 8),
    };
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(cells_of(r.steps[i]), want[i]) << "step " << i << ": " << spell(r.steps[i]);
        expect_in_place(r.steps[i], L, T);
    }
    // Then the whole image row by row, with no pause.
    ASSERT_EQ(r.tail.size(), 60u);
    // The index runs along the rows: i = 25 is image row 2, column 1. The comparison includes
    // order, unlike the rings above.
    for (int i = 0; i < 60; i++)
        EXPECT_EQ(r.tail[i], (Recorded{T + i / 12, L + i % 12, image_token(i / 12, i % 12)}));
}

TEST_F(Effects, OneRowOrOneColumnImagesNeedNoPauses) {
    struct Case {
        int effect, W, H;
    } cases[] = {{1, 1, 6}, {2, 1, 6}, {23, 1, 6}, {23, 9, 1}};
    for_each_case(
        cases,
        [&](const auto& c) {
            return "effect " + std::to_string(c.effect) + " on " + std::to_string(c.W) + "x" +
                   std::to_string(c.H);
        },
        [&](const auto& c) {
            // With no pause there are no steps, so all the writes of the run are found in the
            // tail.
            Recording r = run_effect(c.effect, 10, 10, c.W, c.H);
            EXPECT_EQ(r.pauses(), 0);
            EXPECT_EQ(cells_of(r.tail), rect_cells(10, 10, 10 + c.H - 1, 10 + c.W - 1));
            expect_in_place(r.tail, 10, 10);
        });
}

TEST_F(Effects, PushOutMovesTheCoveredCellsApart) {
    const int L = 30, T = 5;
    Recording r = run_effect(2, L, T, 8, 3);
    ASSERT_EQ(r.pauses(), 2);
    // Looks at the picture after the first of the two steps, while covered cells are still on the
    // screen. Background tokens carry their own position, so a moved cell still tells where it
    // came from.
    std::vector<uint16_t> s = screen_after(r, 1);
    for (int row = 0; row < 3; row++) {
        // The covered cells of columns 2, 3 and 4, 5 have gone two columns out;
        // the gap between shows image columns 2 to 5.
        uint16_t want[8] = {background_token(T + row, L + 2),
                            background_token(T + row, L + 3),
                            image_token(row, 2),
                            image_token(row, 3),
                            image_token(row, 4),
                            image_token(row, 5),
                            background_token(T + row, L + 4),
                            background_token(T + row, L + 5)};
        for (int c = 0; c < 8; c++) EXPECT_EQ(s[(T + row) * 80 + L + c], want[c]) << row << "," << c;
    }
}

TEST_F(Effects, SlideRightOnFourByTwo) {
    const int L = 10, T = 3;
    Recording r = run_effect(3, L, T, 4, 2);
    ASSERT_EQ(r.pauses(), 4);
    std::vector<uint16_t> s = screen_after(r, 1);
    for (int row = 0; row < 2; row++) {
        // The image enters at the left edge with its last column first, and the covered cells
        // shift one to the right, so place c shows what place c - 1 held. Four such steps bring
        // the whole image in.
        EXPECT_EQ(s[(T + row) * 80 + L], image_token(row, 3));
        for (int c = 1; c < 4; c++)
            EXPECT_EQ(s[(T + row) * 80 + L + c], background_token(T + row, L + c - 1));
    }
    s = screen_after(r, 4);
    for (int row = 0; row < 2; row++)
        for (int c = 0; c < 4; c++) EXPECT_EQ(s[(T + row) * 80 + L + c], image_token(row, c));
}

TEST_F(Effects, ExplodeBringsTheFourCornersTogetherInTheMiddle) {
    const int L = 10, T = 3;
    Recording r = run_effect(7, L, T, 12, 6);
    ASSERT_EQ(r.pauses(), 3);
    std::vector<uint16_t> s = screen_after(r, 1);
    // For 12x6, S = 2, so the first frame is two rows by four columns: rows 2 and 3, columns 4 to
    // 7. It isn't the middle of the image that shows there but a piece of each corner, as the
    // tokens of cells (0, 0), (0, 11), (5, 0) and (5, 11) prove.
    EXPECT_EQ(s[(T + 2) * 80 + L + 4], image_token(0, 0));
    EXPECT_EQ(s[(T + 2) * 80 + L + 7], image_token(0, 11));
    EXPECT_EQ(s[(T + 3) * 80 + L + 4], image_token(5, 0));
    EXPECT_EQ(s[(T + 3) * 80 + L + 7], image_token(5, 11));
    EXPECT_EQ(cells_of(r.steps[0]), rect_cells(T + 2, L + 4, T + 3, L + 7));
}

// Effects 8 and 19 pause once a pass, whether or not the pass has a cell to draw, so their pause
// counts stay 3 and 8 for small images too.
TEST_F(Effects, EmptyPassesStillPause) {
    Recording interlace = run_effect(8, 5, 5, 6, 3);   // rows 3, 7, ... lie below the image
    ASSERT_EQ(interlace.pauses(), 3);
    EXPECT_TRUE(interlace.steps[0].empty());
    Recording blinds = run_effect(19, 5, 5, 5, 2);   // columns 7, 6 and 5 lie right of it
    ASSERT_EQ(blinds.pauses(), 8);
    for (int i = 0; i < 3; i++) EXPECT_TRUE(blinds.steps[i].empty()) << i;
    // Pass i draws column 7 - i first met by this width at i = 3, which is column 4, the last of
    // the five.
    EXPECT_FALSE(blinds.steps[3].empty());
}

TEST_F(Effects, SpeedZeroAndEffectsPastTheTableDoNotPause) {
    // The last argument is the speed. With 0 the image is still drawn in full, 10 * 5 = 50 cells,
    // but without a pause.
    Recording r = run_effect(0, 2, 2, 10, 5, 0);
    EXPECT_EQ(r.pauses(), 0);
    EXPECT_EQ(r.writes(), 50);
    for (int effect : {24, 100, 255, 0x118}) {   // 0x118: only the low byte, 24, counts
        Recording none = run_effect(effect, 2, 2, 10, 5);
        EXPECT_EQ(none.writes(), 0) << effect;
        EXPECT_EQ(none.pauses(), 0) << effect;
        // A count of 0 is what the timer holds outside an effect, so this also shows that nothing
        // was left reprogrammed.
        EXPECT_EQ(pc_timer0_count(), 0) << effect;
    }
}

// Columns and single cells wait for a retrace on a plain colour adapter;
// rows and runs are block moves that never wait.
TEST_F(Effects, OnlyColumnsAndCellsWaitForARetrace) {
    start(PcAdapter::cga);
    // Detection has to follow start, so that the screen code works with the adapter just switched
    // to.
    scr_detect();
    struct Case {
        int effect;
        // The image is 6x4, so drawing each cell singly costs 24 waits. Effect 3 adds 6 steps of
        // 20 moved cells, 120 + 24 = 144; effect 5 waits for the moved cells alone, 4 * 18 = 72.
        uint64_t waits;
    } cases[] = {
        {0, 0},           {22, 0},
        {7, 0},           {15, 24},
        {10, 24},         {11, 24},
        {18, 24},         {3, 6 * (4 * 5) + 24},   // each step moves 4 rows of 5 cells, then a column
        {5, 4 * (3 * 6)},                          // each step moves 3 rows of 6 cells, then a row as a block
    };
    for_each_case(
        cases, [](const auto& c) { return "effect " + std::to_string(c.effect); },
        [&](const auto& c) {
            // The counters run on from case to case, so they are cleared before each one.
            pc_clear_stats();
            run_effect(c.effect, 5, 5, 6, 4);
            EXPECT_EQ(pc_stats().retrace_waits, c.waits);
        });
}

// File-level because the trace hook takes no arguments and has nowhere else to leave its results.
// Each call overwrites them, so the test sees the state at the last one.
far_handler seen_vector;
uint16_t seen_count;
void note_timer() {
    seen_vector = dos_get_vector(0x08);
    seen_count = pc_timer0_count();
}

TEST_F(Effects, TimerRunsFastDuringTheEffectAndIsPutBack) {
    far_handler before = dos_get_vector(0x08);
    ASSERT_NE(before, nullptr);
    fill_background();
    store_image(0, 0, 0, 80, 25);
    // Static, so the pointer handed to scr_set_trace stays valid after the test body is left.
    static const ScrTrace watch = {nullptr, note_timer};
    scr_set_trace(&watch);
    // Cleared first, so that a non-null value later proves the hook ran.
    seen_vector = nullptr;
    uint32_t ticks_before = bios_tick_count();
    double seconds_before = sim->seconds();
    uint64_t interrupts_before = pc_stats().timer_interrupts;
    ASSERT_EQ(win_show(-1, -1, 0, 10, 8), 0);   // 125 pauses of 8 fast ticks
    scr_set_trace(nullptr);
    // 0x4000 is 16384, a quarter of the full count of 65536, so the timer interrupts four times as
    // often as usual.
    EXPECT_EQ(seen_count, 0x4000);
    EXPECT_NE(seen_vector, before);
    EXPECT_NE(seen_vector, nullptr);
    // The PC's timer takes a count of 0 as 65536, its normal slow rate; the handler must be the
    // old one again as well.
    EXPECT_EQ(pc_timer0_count(), 0);
    EXPECT_EQ(dos_get_vector(0x08), before);

    double elapsed = sim->seconds() - seconds_before;
    uint64_t interrupts = pc_stats().timer_interrupts - interrupts_before;
    double ticks = static_cast<double>(bios_tick_count() - ticks_before);
    EXPECT_GE(interrupts, 125u * 8);
    // 125 pauses of 8 fast ticks are 1000 interrupts of 16384 counts, about 13.7 seconds.
    EXPECT_NEAR(elapsed, 125 * 8 * 16384.0 / pc_timer_hz, 0.2);
    // The BIOS clock must keep its usual pace meanwhile: about 250 ticks for the 1000 fast
    // interrupts, one in four. Passing all of them on would make the time of day run fast.
    EXPECT_NEAR(ticks, elapsed * pc_timer_hz / 65536.0, 1.5);   // 18.2 a second
}

TEST_F(Effects, WindowMustLieOnTheScreen) {
    struct Case {
        // The limits are exact: 70 + 10 = 80 and 20 + 5 = 25 still fit, and one column or row
        // further fails. Passing -1, -1 to win_show makes it use the stored place.
        int stored_col, stored_row, W, H, result;
    } cases[] = {
        {70, 20, 10, 5, 0}, {71, 20, 10, 5, -1}, {70, 21, 10, 5, -1}, {0, 0, 80, 25, 0}, {79, 24, 1, 1, 0},
    };
    for_each_case(
        cases,
        [&](const auto& c) {
            return "stored at " + std::to_string(c.stored_col) + "," + std::to_string(c.stored_row);
        },
        [&](const auto& c) {
            fill_background();
            store_image(4, c.stored_col, c.stored_row, c.W, c.H);
            std::vector<uint16_t> before = screen_copy();
            EXPECT_EQ(win_show(-1, -1, 4, 22, 1), c.result);
            if (c.result != 0) {
                EXPECT_EQ(screen_copy(), before);
            } else {
                // The bottom right cell is enough to show that the window was drawn to its full
                // size at the stored place.
                EXPECT_EQ(cell(c.stored_row + c.H - 1, c.stored_col + c.W - 1),
                          image_token(c.H - 1, c.W - 1));
            }
        });
}

TEST_F(Effects, NothingToShowIsAFailure) {
    fill_background();
    std::vector<uint16_t> before = screen_copy();
    // Kept to show that a refused call leaves the timer interrupt alone as well as the screen.
    far_handler vector = dos_get_vector(0x08);
    EXPECT_EQ(win_show(-1, -1, 7, 0, 0), -1);    // empty slot
    EXPECT_EQ(win_show(-1, -1, -1, 0, 0), -1);   // no slot at all
    EXPECT_EQ(win_show(-1, -1, 33, 0, 0), -1);
    // A record of width 0 (only a damaged file could bring one).
    Bytes record = record_with_data(0, 4, 4, 0, 5);
    // The record has to be in img_buffer before slot_put_record, which is given just the slot
    // number.
    std::copy(record.begin(), record.end(), img_buffer);
    // Either outcome is accepted: the slot may refuse such a record, but if it takes it, win_show
    // must fail.
    if (slot_put_record(8) == 0) {
        EXPECT_EQ(win_show(-1, -1, 8, 0, 0), -1);
    }
    EXPECT_EQ(screen_copy(), before);
    EXPECT_EQ(dos_get_vector(0x08), vector);
}

}   // namespace
