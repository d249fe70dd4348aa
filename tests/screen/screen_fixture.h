// What the screen tests share: a fresh simulated PC per test, screens and
// images of distinct cells, and a recorder of the cells written and the
// pauses taken.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mxwin.h"
#include "platform/hardware.h"
#include "platform/host.h"
#include "platform/sim/sim.h"

// Every screen cell and every image cell gets a value of its own, so that a
// written value tells where it came from.
constexpr uint16_t background_token(int row, int column) {
    return static_cast<uint16_t>(0x1000 + row * 80 + column);
}
constexpr uint16_t image_token(int r, int c) { return static_cast<uint16_t>(0x2000 + r * 80 + c); }

struct ScreenTest : ::testing::Test {
    std::unique_ptr<Sim> sim;

    void SetUp() override { start(PcAdapter::ega); }
    void TearDown() override;
    // A new machine with this adapter and the runtime as a run starts.
    void start(PcAdapter adapter);

    static uint8_t* video();   // the adapter's video memory
    static uint16_t cell(int row, int column);
    static void put(int row, int column, uint16_t value);
    static void fill_background();   // every cell its background token
    static std::vector<uint16_t> screen_copy();
    // The image of W x H image tokens stored in the slot at 0-based (L, T).
    static void store_image(int slot, int left, int top, int width, int height);
};

// The recorder: each pause closes a step.
struct Recorded {
    int row, column;
    uint16_t value;
    bool operator==(const Recorded&) const = default;
};
struct Recording {
    std::vector<std::vector<Recorded>> steps;   // writes before each pause
    std::vector<Recorded> tail;                 // writes after the last pause
    int pauses() const { return static_cast<int>(steps.size()); }
    int writes() const;
};
void record_start();
Recording record_stop();

std::string spell(const std::vector<Recorded>& writes);

// Runs an effect at speed 1 on the W x H image at (L, T) over the
// background screen, recording it.
Recording run_effect(int effect, int left, int top, int width, int height, int speed = 1);
