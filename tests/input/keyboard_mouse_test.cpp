// The input layer on the simulator: keys as they come, mouse actions as key
// codes, the mouse in text cells.
#include <gtest/gtest.h>

#include <cstdint>

#include "mxwin.h"
#include "platform/keys.h"
#include "platform/mousedrv.h"
#include "platform/sim/sim.h"
#include "tests/support/cases.h"

namespace {

PcConfig with_mouse(bool mouse) {
    PcConfig config;
    config.mouse = mouse;
    return config;
}

TEST(WaitEvent, WithoutMouseGivesTheExactKeyCodes) {
    Sim sim(with_mouse(false));
    runtime_reset();
    EXPECT_EQ(mouse_init(), 0);
    const uint16_t codes[] = {key::of_char('a'), key::f1,       key::up,     key::ctrl_page_down,
                              key::enter,        key::alt('x'), key::escape, key::of_char(0xE1)};
    for (uint16_t code : codes) sim.key(code);
    for (uint16_t code : codes) EXPECT_EQ(wait_event(), code) << std::hex << code;
}

TEST(WaitEvent, WithoutMouseTheStateIsTheCallersPreset) {
    Sim sim(with_mouse(false));
    runtime_reset();
    mouse_init();
    mousedrv_buttons(1);   // nobody is listening: no driver
    int column = 7, row = 9, buttons = 5;
    mouse_get_state(&column, &row, &buttons);
    EXPECT_EQ(column, 7);
    EXPECT_EQ(row, 9);
    EXPECT_EQ(buttons, 0);
}

// The field editor's setting: the parked cell and the four that give codes.
void field_editor_mouse() {
    EXPECT_EQ(mouse_init(), -1);
    mouse_set_range(0, 3, 0, 3);
    mouse_set_ratio(16, 32);   // one cell: 16 mickeys across, 32 down
}

TEST(WaitEvent, OneEnterPerHeldLeftPress) {
    Sim sim(with_mouse(true));
    runtime_reset();
    field_editor_mouse();
    sim.mouse_buttons(1).after(0.5).mouse_buttons(0).key(key::of_char('z'));
    double pressed = sim.seconds();
    EXPECT_EQ(wait_event(), 13);
    EXPECT_GE(sim.seconds() - pressed, 0.5) << "returned while the button was held";
    EXPECT_EQ(wait_event(), key::of_char('z')) << "the same press was seen again";
}

TEST(WaitEvent, MouseActionsAsKeyCodes) {
    struct Case {
        const char* what;
        int dx1, dy1, dx2, dy2;   // one or two motions, in mickeys
        uint16_t buttons;         // pressed after the motions, then released
        uint16_t expected;        // 'k': nothing from the mouse, the key came through
    };
    const uint16_t k = key::of_char('k');
    const Case cases[] = {
        {"one cell left", -16, 0, 0, 0, 0, k},
        {"two cells left", -32, 0, 0, 0, 0, 19},
        {"one cell left, then one more", -16, 0, -16, 0, 0, 19},
        {"one cell right", 16, 0, 0, 0, 0, 4},
        {"one cell up", 0, -32, 0, 0, 0, k},
        {"two cells up", 0, -64, 0, 0, 0, 5},
        {"one cell down", 0, 32, 0, 0, 0, 24},
        {"half a cell right", 8, 0, 0, 0, 0, k},
        {"middle button", 0, 0, 0, 0, 4, 0x3B00},
        {"right button", 0, 0, 0, 0, 2, 27},
        {"left button", 0, 0, 0, 0, 1, 13},
        {"left and right together", 0, 0, 0, 0, 3, k},
        {"middle and left together", 0, 0, 0, 0, 5, k},
    };
    for_each_case(cases, [&](const Case& c) {
        Sim sim(with_mouse(true));
        runtime_reset();
        field_editor_mouse();
        if (c.dx1 || c.dy1) sim.mouse_move(c.dx1, c.dy1);
        if (c.dx2 || c.dy2) sim.mouse_move(c.dx2, c.dy2);
        if (c.buttons) sim.mouse_buttons(c.buttons);
        sim.key(k);
        if (c.buttons) sim.mouse_buttons(0);
        uint16_t code = wait_event();
        // Only the character byte of a mouse code means something; F1's
        // code is given whole.
        uint16_t seen = c.expected == k || c.expected == 0x3B00 ? code : code & 0xFF;
        EXPECT_EQ(seen, c.expected);
    });
}

TEST(WaitEvent, EachCallParksThePointerAgain) {
    Sim sim(with_mouse(true));
    runtime_reset();
    field_editor_mouse();
    // Each call starts from the parked cell: one cell right twice is two 4s.
    sim.mouse_move(16, 0).mouse_move(16, 0);
    EXPECT_EQ(wait_event(), 4);
    EXPECT_EQ(wait_event(), 4);
}

TEST(Mouse, RangeInEitherOrderAndCells) {
    Sim sim(with_mouse(true));
    runtime_reset();
    mouse_init();
    mouse_set_range(5, 2, 9, 4);   // columns 2..5, rows 4..9, ratio 8/8
    int column = 0, row = 0, buttons = 0;
    mousedrv_motion(1000, 1000);
    mouse_get_state(&column, &row, &buttons);
    EXPECT_EQ(column, 5);
    EXPECT_EQ(row, 9);
    mousedrv_motion(-1000, -1000);
    mouse_get_state(&column, &row, &buttons);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 4);
    mouse_set_pos(3, 6);
    mouse_get_state(&column, &row, &buttons);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 6);
    mousedrv_motion(8, 8);   // ratio 8 and 8: eight mickeys are one cell
    mouse_get_state(&column, &row, &buttons);
    EXPECT_EQ(column, 4);
    EXPECT_EQ(row, 7);
}

TEST(Mouse, ButtonCodesExchangeLeftAndRightOnly) {
    Sim sim(with_mouse(true));
    runtime_reset();
    mouse_init();
    const int expected[8] = {0, 2, 1, 3, 4, 5, 6, 7};
    for (uint16_t bits = 0; bits < 8; bits++) {
        mousedrv_buttons(bits);
        int column = 0, row = 0, buttons = -1;
        mouse_get_state(&column, &row, &buttons);
        EXPECT_EQ(buttons, expected[bits]) << "driver bits " << bits;
    }
}

TEST(Mouse, WaitReleaseReturnsOnceTheButtonsAreUp) {
    Sim sim(with_mouse(true));
    runtime_reset();
    mouse_init();
    mousedrv_buttons(1);
    sim.after(0.25).mouse_buttons(0);
    double start = sim.seconds();
    mouse_wait_release();
    EXPECT_GE(sim.seconds() - start, 0.25);
}

}   // namespace
