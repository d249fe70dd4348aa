// The BIOS keyboard buffer, DOS console input and the mouse driver.
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/hardware.h"
#include "platform/keys.h"
#include "platform/mousedrv.h"
#include "platform/sim/sim.h"
#include "tests/support/cases.h"

namespace {

// Checks the ways input reaches a program: the BIOS key buffer, DOS console reads and the mouse
// driver. Keys are either pushed straight into the buffer or scripted on the Sim, which hands them
// over when the program waits and moves virtual time on meanwhile. Mouse tests share a fixture
// that owns the Sim and the last state read, so they call read() again after a change before
// looking at x, y or buttons.
TEST(Keyboard, BufferKeepsOrderAndDropsOnOverflow) {
    Sim sim;
    for (uint16_t n = 0; n < 16; ++n) EXPECT_TRUE(bios_push_key(0x1E00 + n)) << n;
    // Sixteen keys fill the buffer; the seventeenth is refused and the earlier ones stay as they
    // were.
    EXPECT_FALSE(bios_push_key(0x3000));
    EXPECT_EQ(sim.bells(), 1) << "a full buffer beeps";
    uint16_t code = 0;
    EXPECT_TRUE(bios_key_available(&code));
    EXPECT_EQ(code, 0x1E00);
    EXPECT_TRUE(bios_key_available(&code)) << "01h leaves the key";
    for (uint16_t n = 0; n < 8; ++n) EXPECT_EQ(bios_read_key(), 0x1E00 + n);
    // Eight reads made room for eight more, so the later reads cross the buffer's end and must
    // still come out in the order pushed.
    for (uint16_t n = 0; n < 8; ++n) EXPECT_TRUE(bios_push_key(0x2000 + n));   // wraps round
    for (uint16_t n = 8; n < 16; ++n) EXPECT_EQ(bios_read_key(), 0x1E00 + n);
    for (uint16_t n = 0; n < 8; ++n) EXPECT_EQ(bios_read_key(), 0x2000 + n);
    EXPECT_FALSE(bios_key_available(&code));
}

TEST(Keyboard, ReadKeyIdlesUntilAKeyComes) {
    Sim sim;
    sim.at(3).key(key::f10);
    EXPECT_EQ(bios_read_key(), key::f10);
    // The wait ends at the scripted moment, in virtual time. Three seconds at 18.2 ticks a second
    // is 54.6, hence 54 whole ticks below.
    EXPECT_NEAR(sim.seconds(), 3, 1e-6);
    // Timer interrupts went on while it waited.
    EXPECT_EQ(bios_tick_count(), 54u);
}

TEST(DosConsole, InputGivesExtendedKeysInTwoParts) {
    Sim sim;
    sim.keys({key::of_char('y'), key::f1, key::escape});
    EXPECT_EQ(dos_console_input(), 'y');
    // F1 has no character, so the first read gives 0 and the next its scan code, 0x3B. In between,
    // the status call reports the second half as ready.
    EXPECT_EQ(dos_console_input(), 0);
    EXPECT_TRUE(dos_console_status());
    EXPECT_EQ(dos_console_input(), 0x3B);
    EXPECT_FALSE(dos_console_status()) << "the script gives the next key only on a wait";
    EXPECT_EQ(dos_console_input(), 27);
}

struct Mouse : ::testing::Test {
    Sim sim;
    uint16_t x = 0, y = 0, buttons = 0;
    // Overwrites all three fields from the driver; until then they hold the previous reading.
    void read() { mousedrv_get_state(&x, &y, &buttons); }
};

TEST_F(Mouse, ResetCentresWithFullRanges) {
    // A narrow range and another ratio go in first, to show that reset undoes both.
    mousedrv_set_hrange(0, 8);
    mousedrv_set_ratio(1, 1);
    EXPECT_EQ(mousedrv_reset(), 0xFFFF);
    read();
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 100);
    mousedrv_motion(8, 16);   // the default ratio: 8 and 16 mickeys per 8 pixels
    read();
    EXPECT_EQ(x, 328);
    EXPECT_EQ(y, 108);
    mousedrv_motion(10000, 10000);
    read();
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 199);
}

TEST_F(Mouse, RangesInEitherOrderClampThePointer) {
    struct Case {
        uint16_t a, b;
        int motion;
        uint16_t expected;
    };
    const Case cases[] = {
        {40, 16, -1000, 16},
        {16, 40, -1000, 16},
        {40, 16, 1000, 40},
        {24, 24, 1000, 24},
    };
    for_each_case(
        cases,
        [](const Case& c) {
            return std::to_string(c.a) + ".." + std::to_string(c.b) + " by " + std::to_string(c.motion);
        },
        [&](const Case& c) {
            // The driver's state carries over between cases, so each one starts again from the
            // centre, 320,100.
            mousedrv_reset();
            mousedrv_set_ratio(8, 8);
            mousedrv_set_hrange(c.a, c.b);
            mousedrv_set_vrange(c.a, c.b);
            read();
            // The centre lies above these ranges on both axes, so setting a range is enough to
            // pull the pointer to its larger bound, before any motion.
            EXPECT_EQ(x, c.b > c.a ? c.b : c.a) << "from the centre";
            mousedrv_motion(c.motion, c.motion);
            read();
            EXPECT_EQ(x, c.expected);
            EXPECT_EQ(y, c.expected);
        });
    mousedrv_set_hrange(0, 24);
    mousedrv_set_pos(100, 0);
    read();
    EXPECT_EQ(x, 24) << "set position is clamped too";
}

TEST_F(Mouse, RatioAndSlowMotionAddUp) {
    mousedrv_reset();
    mousedrv_set_pos(16, 16);
    mousedrv_set_ratio(16, 32);
    // One cell (8 pixels) takes 16 mickeys across and 32 down.
    mousedrv_motion(16, 32);
    read();
    EXPECT_EQ(x, 24);
    EXPECT_EQ(y, 24);
    // A mickey at a time still gets there.
    for (int n = 0; n < 16; ++n) mousedrv_motion(-1, 0);
    // A single mickey is worth a quarter of a pixel here, so the driver has to carry fractions: 32
    // of them make 8 pixels, from 24 to 32.
    for (int n = 0; n < 32; ++n) mousedrv_motion(0, 1);
    read();
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 32);
    mousedrv_set_ratio(0, 0);   // taken as 1: the pointer still moves
    // With a ratio of 1, one mickey is worth 8 pixels: x goes from 16 to 24.
    mousedrv_motion(1, 1);
    read();
    EXPECT_EQ(x, 24);
}

TEST_F(Mouse, ButtonsAndNoDriver) {
    mousedrv_buttons(5);
    read();
    EXPECT_EQ(buttons, 5);
    PcConfig none;
    none.mouse = false;
    // Built while the fixture's Sim is still alive; the newer one takes over the machine, so the
    // calls below find no driver.
    Sim without(none);
    EXPECT_EQ(pc_get_vector(0x33), nullptr);
    EXPECT_EQ(mousedrv_reset(), 0);
    read();   // harmless without a driver
    // It was 5 before, so the call does write its outputs when there is no driver.
    EXPECT_EQ(buttons, 0);
}

}   // namespace
