// The window store: slots, compaction, exact fill, the raw full screen and
// the end of the program when a capture does not fit.
#include <gtest/gtest.h>

#include "mxwin.h"
#include "platform/sim/sim.h"
#include "store_test_util.h"
#include "tests/support/cases.h"

namespace {

struct WindowStore : ::testing::Test {
    void SetUp() override { runtime_reset(); }
};

TEST_F(WindowStore, FindFreeHandsOutZeroToThirtyOne) {
    EXPECT_EQ(slot_find_free(), 0);
    put_record_in_buffer(10, 0, 0, 1, 1);
    ASSERT_EQ(slot_put_record(pick_slot), 0);   // the pick list's slot changes nothing
    EXPECT_EQ(slot_find_free(), 0);
    for (int slot = 0; slot < 32; ++slot) {
        EXPECT_EQ(slot_find_free(), slot);
        ASSERT_EQ(slot_put_record(slot_find_free()), 0);
    }
    EXPECT_EQ(slot_find_free(), 32);
    EXPECT_EQ(slot_free(5), 0);
    EXPECT_EQ(slot_find_free(), 5);
    EXPECT_EQ(slot_free(pick_slot), 0);
    EXPECT_EQ(slot_find_free(), 5);
}

TEST_F(WindowStore, EmptyAndInvalidSlots) {
    EXPECT_EQ(slot_free(3), -1);
    EXPECT_EQ(store_free_space(), 8192);
    for (int slot : {3, -1, 33}) {
        EXPECT_EQ(win_col(slot), -1);
        EXPECT_EQ(win_row(slot), -1);
        EXPECT_EQ(win_width(slot), -1);
        EXPECT_EQ(win_height(slot), -1);
        EXPECT_EQ(slot_free(slot), -1);
        int c, r, w, h;
        EXPECT_EQ(img_expand(slot, &c, &r, &w, &h), -1);
    }
    EXPECT_EQ(slot_put_record(33), -1);
    EXPECT_EQ(slot_put_record(-1), -1);
}

TEST_F(WindowStore, PositionCountsFromOneAndSizeAsStored) {
    store_cells(pattern_cells(6, 0), 0, 0, 3, 2, 0);
    EXPECT_EQ(win_col(0), 1);
    EXPECT_EQ(win_row(0), 1);
    EXPECT_EQ(win_width(0), 3);
    EXPECT_EQ(win_height(0), 2);
    store_cells(pattern_cells(80, 0), 0, 24, 80, 1, 1);
    EXPECT_EQ(win_col(1), 1);
    EXPECT_EQ(win_row(1), 25);
    EXPECT_EQ(win_width(1), 80);
}

// Records in all 33 slots; releasing any one moves every record above it
// down, the pick list's included, and every image still expands unchanged.
TEST_F(WindowStore, ReleaseCompactsOverAllThirtyThreeSlots) {
    const int order[slot_count] = {32, 7,  0,  31, 3,  12, 1,  2,  4,  5,  6,  8,  9,  10, 11, 13, 14,
                                   15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    for (int released : {32, 7, 30, 16}) {
        runtime_reset();
        for (int slot : order) store_cells(pattern_cells(4 + slot, slot), slot, 1, 4 + slot, 1, slot);
        int before = store_free_space();
        int size = 8192 - before;
        ASSERT_EQ(slot_free(released), 0);
        EXPECT_EQ(slot_free(released), -1);
        int after = store_free_space();
        EXPECT_GT(after, before);
        for (int slot : order) {
            if (slot == released) continue;
            EXPECT_EQ(expanded_cells(slot), pattern_cells(4 + slot, slot))
                << "released " << released << ", slot " << slot;
            EXPECT_EQ(win_col(slot), slot + 1);
            EXPECT_EQ(win_width(slot), 4 + slot);
        }
        // The space is one piece at the end: a record the size of what was
        // released goes in and the store is as full as before.
        store_cells(pattern_cells(4 + released, released), released, 1, 4 + released, 1, released);
        EXPECT_EQ(store_free_space(), before) << "released " << released;
        EXPECT_EQ(8192 - store_free_space(), size);
        for (int slot : order)
            EXPECT_EQ(expanded_cells(slot), pattern_cells(4 + slot, slot)) << "slot " << slot;
    }
}

TEST_F(WindowStore, RecordThatFillsTheStoreExactly) {
    put_record_in_buffer(4003, 0, 0, 80, 25, 0x11);
    ASSERT_EQ(slot_put_record(0), 0);
    ASSERT_EQ(slot_put_record(1), 0);
    EXPECT_EQ(store_free_space(), 8192 - 2 * 4010);
    put_record_in_buffer(8192 - 2 * 4010 - 7, 0, 0, 1, 1, 0x22);
    ASSERT_EQ(slot_put_record(2), 0);
    EXPECT_EQ(store_free_space(), 0);
    // Nothing more fits, not even an empty record; the slot is left empty.
    put_record_in_buffer(0, 0, 0, 1, 1);
    ASSERT_EQ(slot_put_record(3), -1);
    EXPECT_EQ(win_col(3), -1);
    // Releasing the last record, which ends at the end of the area.
    EXPECT_EQ(slot_free(2), 0);
    EXPECT_EQ(store_free_space(), 8192 - 2 * 4010);
    EXPECT_EQ(slot_free(0), 0);
    EXPECT_EQ(slot_free(1), 0);
    EXPECT_EQ(store_free_space(), 8192);
}

TEST_F(WindowStore, PutRecordReleasesTheOldRecordFirst) {
    put_record_in_buffer(4003, 0, 0, 80, 25);
    ASSERT_EQ(slot_put_record(0), 0);
    put_record_in_buffer(100, 0, 0, 80, 25);
    ASSERT_EQ(slot_put_record(1), 0);
    put_record_in_buffer(4003, 0, 0, 80, 25);
    ASSERT_EQ(slot_put_record(2), 0);
    EXPECT_EQ(store_free_space(), 8192 - 4010 - 107 - 4010);
    // Slot 2 again: its old record goes first, so the new one fits.
    put_record_in_buffer(4003, 2, 3, 10, 10);
    ASSERT_EQ(slot_put_record(2), 0);
    EXPECT_EQ(win_col(2), 3);
    // Too big even after the release: the slot is left empty.
    EXPECT_EQ(slot_put_record(1), -1);
    EXPECT_EQ(win_col(1), -1);
    EXPECT_EQ(store_free_space(), 8192 - 2 * 4010);
    // A length field that no image buffer could carry is refused.
    put_record_in_buffer(0, 0, 0, 1, 1);
    record_put_header(img_buffer, 0xFFFF, 0, 0, 1, 1);
    slot_free(0);
    EXPECT_EQ(slot_put_record(0), -1);
}

std::vector<uint8_t> noisy_screen() {
    std::vector<uint8_t> cells;
    for (int i = 0; i < 2000; ++i) {
        cells.push_back(static_cast<uint8_t>(0xB0 + i % 2));
        cells.push_back(static_cast<uint8_t>(0x17 + i % 2));
    }
    return cells;
}

TEST_F(WindowStore, FullScreenThatDoesNotShrinkIsStoredRaw) {
    store_cells(noisy_screen(), 0, 0, 80, 25, 4);
    EXPECT_EQ(store_free_space(), 8192 - 4007);
    EXPECT_EQ(expanded_cells(4), noisy_screen());
    EXPECT_EQ(win_width(4), 80);
    EXPECT_EQ(win_height(4), 25);
}

// An encoded form of exactly 4000 bytes would read back as a raw image.
TEST_F(WindowStore, EncodedLengthOfFourThousandIsStoredRawInstead) {
    std::vector<uint8_t> cells = noisy_screen();                 // characters: 2,004 bytes
    for (int i = 1989; i < 2000; ++i) cells[2 * i + 1] = 0x4F;   // attributes: 3 + 2 + 1988 + 3
    std::vector<uint8_t> data(4100);
    ASSERT_EQ(img_encode(cells.data(), 2000, data.data(), 4100), 4000);
    store_cells(cells, 0, 0, 80, 25, 0);
    EXPECT_EQ(store_free_space(), 8192 - 4007);
    EXPECT_EQ(expanded_cells(0), cells);
}

// A raw record expands as 4,000 bytes whatever its width and height say.
TEST_F(WindowStore, RawRecordExpandsAsItIs) {
    put_record_in_buffer(4000, 5, 6, 10, 2, 0x33);
    img_buffer[7] = 'R';
    ASSERT_EQ(slot_put_record(9), 0);
    int c, r, w, h;
    std::memset(img_buffer, 0, img_buffer_size);
    ASSERT_EQ(img_expand(9, &c, &r, &w, &h), 0);
    EXPECT_EQ(c, 5);
    EXPECT_EQ(r, 6);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(img_buffer[0], 'R');
    EXPECT_EQ(img_buffer[3999], 0x33);
    EXPECT_EQ(img_buffer[4000], 0);
}

// ---- The end of the program when the store cannot take a capture ----------

int capture_result;

// Fills the store to `left` bytes free, then captures an image of n cells.
int left_free;
int cells_to_capture;
int fill_then_capture() {
    runtime_reset();
    while (store_free_space() - 4010 > left_free) {
        put_record_in_buffer(4003, 0, 0, 1, 1);
        slot_put_record(slot_find_free());
    }
    put_record_in_buffer(store_free_space() - left_free - 7, 0, 0, 1, 1);
    slot_put_record(slot_find_free());
    std::vector<uint8_t> cells =
        cells_to_capture == 2000 ? noisy_screen() : pattern_cells(cells_to_capture, 1);
    int width = cells_to_capture == 2000 ? 80 : cells_to_capture;
    store_cells(cells, 0, 0, width, cells_to_capture == 2000 ? 25 : 1, slot_find_free());
    capture_result = store_free_space();
    return 0;
}

TEST(WindowStoreFull, CaptureThatDoesNotFitEndsWithExitCodeTwo) {
    struct Case {
        int free;
        int cells;
        int status;
    };
    std::vector<uint8_t> data(64);
    int need = record_header_size + img_encode(pattern_cells(4, 1).data(), 4, data.data(), 64);
    const Case cases[] = {
        {need, 4, 0},                        // exactly enough
        {need - 1, 4, 2}, {6, 4, 2},         // less than a header: the limit is negative, never huge
        {0, 4, 2},        {4007, 2000, 0},   // a noisy full screen goes in raw
        {4006, 2000, 2},
    };
    for_each_case(
        cases,
        [](const Case& c) {
            return std::to_string(c.free) + " bytes free, " + std::to_string(c.cells) + " cells";
        },
        [&](const Case& c) {
            left_free = c.free;
            cells_to_capture = c.cells;
            capture_result = -1;
            Sim sim;
            int status = sim.run(fill_then_capture);
            EXPECT_EQ(status, c.status);
            if (c.status == 0) {
                EXPECT_EQ(capture_result, 0);
            }
        });
}

}
