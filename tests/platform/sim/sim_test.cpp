// The simulator host: the script, virtual time, stuck runs, exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/hardware.h"
#include "platform/keys.h"
#include "platform/mousedrv.h"
#include "platform/pc/pc_probes.h"
#include "platform/sim/sim.h"

namespace {

// Exercises the Sim as the host of a program: scripted keys, mouse steps and probes, virtual time,
// and the ways a run ends. Script steps without a time are taken one by one as the program waits
// for input, while timed steps come when the clock reaches them. run() calls the program and
// returns its status, or throws SimStuck when it waits too long or uses up its time limit. Since
// the machine is shared, the later tests also check what a Sim leaves behind when it is destroyed.
std::vector<uint16_t> read_keys(int count) {
    std::vector<uint16_t> codes;
    for (int n = 0; n < count; ++n) codes.push_back(bios_read_key());
    return codes;
}

TEST(Sim, ScriptInOrderWithScanCodes) {
    Sim sim;
    sim.key(key::f1).type("aZ\r").keys({key::up, key::escape});
    // A code holds the scan code in the high byte and the character in the low one: 'a' is 0x1E
    // and 0x61.
    std::vector<uint16_t> expected = {key::f1, 0x1E61, 0x2C5A, key::enter, key::up, key::escape};
    EXPECT_EQ(read_keys(6), expected);
    EXPECT_TRUE(sim.script_done());
}

TEST(Sim, StepsWaitUntilTheProgramWaitsForInput) {
    Sim sim;
    sim.type("ab");
    // Idling without polling does not take the script on.
    for (int n = 0; n < 10; ++n) pc_idle();
    // This failed poll does two jobs: it shows that idling brought no key, and it marks the
    // program as waiting, so the next idle takes a step.
    EXPECT_FALSE(bios_key_available(nullptr));
    // One step per wait for input.
    pc_idle();
    uint16_t code = 0;
    EXPECT_TRUE(bios_key_available(&code));
    EXPECT_EQ(code, key::of_char('a'));
    pc_idle();
    // A read would itself wait for the script, so this checks the order of the keys, not which
    // idle brought 'b'.
    EXPECT_EQ(read_keys(2), (std::vector<uint16_t>{key::of_char('a'), key::of_char('b')}));
}

TEST(Sim, TimedStepsComeAtTheirTime) {
    Sim sim;
    // after() counts from the step before it, so Escape is due at 2.5 s.
    sim.at(2.0).key(key::enter).after(0.5).key(key::escape);
    sim.advance(1.9);
    EXPECT_FALSE(bios_key_available(nullptr));
    EXPECT_EQ(bios_read_key(), key::enter);
    EXPECT_NEAR(sim.seconds(), 2.0, 1e-6);
    EXPECT_EQ(bios_read_key(), key::escape);
    EXPECT_NEAR(sim.seconds(), 2.5, 1e-6);
    // A timed step comes whether or not the program is waiting for input;
    // after() with nothing left counts from now.
    sim.after(1).mouse_buttons(2);
    // The step is due at 3.5 s. This advance stops at 3.4 and the next at 3.6, one on either side.
    // Null outputs are allowed for values the caller does not want.
    sim.advance(0.9);
    uint16_t buttons = 0;
    mousedrv_get_state(nullptr, nullptr, &buttons);
    EXPECT_EQ(buttons, 0);
    sim.advance(0.2);
    mousedrv_get_state(nullptr, nullptr, &buttons);
    EXPECT_EQ(buttons, 2);
}

TEST(Sim, MouseSteps) {
    Sim sim;
    mousedrv_reset();
    sim.mouse_move(8, 16).mouse_buttons(1);
    uint16_t x, y, buttons;
    // Reading the mouse counts as polling for input, so the idle that follows may take a step;
    // without it the script would stand still. One idle takes one step, which is why the button is
    // still up after the move.
    mousedrv_get_state(&x, &y, &buttons);
    pc_idle();
    mousedrv_get_state(&x, &y, &buttons);
    EXPECT_EQ(x, 328);
    EXPECT_EQ(y, 108);
    EXPECT_EQ(buttons, 0);
    pc_idle();
    mousedrv_get_state(&x, &y, &buttons);
    EXPECT_EQ(buttons, 1);
}

int wait_for_a_key() { return bios_read_key() == key::enter ? 5 : 6; }

TEST(Sim, StuckWaitingForInputThrowsWithADump) {
    Sim sim;
    sim.key(key::escape);
    bios_teletype('X', 0);
    try {
        // The script has one key for two reads, so the second waits in vain.
        sim.run([] { return bios_read_key() + bios_read_key(); });
        FAIL() << "the run should be stuck";
    } catch (const SimStuck& stuck) {
        std::string what = stuck.what();
        EXPECT_NE(what.find("waiting for input"), std::string::npos) << what;
        EXPECT_NE(what.find("screen:\nX   "), std::string::npos) << what;
        EXPECT_NE(what.find("cursor: row 0 column 1"), std::string::npos) << what;
    }
    // The run gives up after 10 virtual seconds of waiting. Time moves in steps of up to about a
    // tick, hence the small margin above.
    EXPECT_GT(sim.seconds(), 10.0);
    EXPECT_LT(sim.seconds(), 10.1);
}

TEST(Sim, RunningPastTheTimeLimitThrows) {
    Sim sim;
    sim.set_time_limit(30);
    EXPECT_THROW(sim.run([] {
        for (;;) pc_idle();
        return 0;
    }),
                 SimStuck);
    EXPECT_LE(sim.seconds(), 30.0);
    // Each run has the whole limit.
    sim.advance(100);
    sim.key(key::enter);
    EXPECT_EQ(sim.run([] {
        // Idling without asking for input is not a wait for input, so the 10-second rule seen in
        // the test above does not cut this short.
        for (int n = 0; n < 500; ++n) pc_idle();   // 27 s
        return static_cast<int>(bios_read_key());
    }),
              key::enter);
}

TEST(Sim, RunReturnsTheStatus) {
    Sim sim;
    sim.key(key::enter);
    EXPECT_EQ(sim.run(wait_for_a_key), 5);
    // The lambda has no return statement, so its type is spelled out; dos_exit leaves it and run()
    // returns the 2. With no run to end, the call below throws instead.
    EXPECT_EQ(sim.run([]() -> int { dos_exit(2); }), 2);
    EXPECT_THROW(dos_exit(3), SimStuck);
}

// Sends no end of interrupt, so the first Sim is left with an interrupt still unacknowledged.
void no_handler() {}

TEST(Sim, ASecondSimStartsAfresh) {
    {
        // Its own scope destroys this Sim before the second is built. In between it disturbs the
        // screen, keys, mouse, timer, speaker, vectors and interrupt flag, which the checks below
        // go through.
        Sim first;
        bios_teletype('Q', 0);
        bios_set_cursor_shape(0x20, 0);
        bios_push_key(key::enter);
        dos_console_out('x');
        mousedrv_motion(100, 100);
        mousedrv_buttons(1);
        pc_out(0x43, 0x36);
        pc_out(0x40, 0x00);
        pc_out(0x40, 0x40);
        pc_out(0x43, 0xB6);
        pc_out(0x42, 0x37);
        pc_out(0x42, 0x05);
        pc_out(0x61, 3);
        pc_set_vector(0x08, no_handler);
        first.advance(1);
        pc_cli();
    }
    Sim second;
    EXPECT_EQ(second.ch(0, 0), ' ');
    EXPECT_EQ(second.attr(0, 0), 0x07);
    EXPECT_EQ(bios_cursor_shape(), 0x0607);
    EXPECT_EQ(bios_cursor_column(), 0);
    EXPECT_FALSE(bios_key_available(nullptr));
    EXPECT_STREQ(pc_console_transcript(), "");
    uint16_t x, y, buttons;
    mousedrv_get_state(&x, &y, &buttons);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(pc_timer0_count(), 0);
    EXPECT_EQ(pc_speaker_events(nullptr), 0);
    EXPECT_EQ(pc_in(0x61) & 3, 0);
    EXPECT_EQ(pc_get_vector(0x08), &bios_timer_handler);
    EXPECT_TRUE(pc_interrupts_enabled());
    EXPECT_EQ(pc_stats().timer_interrupts, 0u);
    EXPECT_EQ(bios_tick_count(), 0u);
    EXPECT_EQ(second.seconds(), 0.0);
    second.advance(1);
    // This would fail if the fast count, the dead handler, the pending interrupt or the cleared
    // flag had carried over.
    EXPECT_EQ(bios_tick_count(), 18u) << "the standard rate again";
}

TEST(Sim, ScreenAsText) {
    PcConfig mono;
    mono.adapter = PcAdapter::monochrome;
    Sim sim(mono);
    uint8_t* memory = pc_video_memory(0xB000);
    memory[0] = 0xC9;   // the double box's corner
    memory[1] = 0x70;
    memory[2] = 'A';
    // Byte 158 is the character of cell 79, the last in the row. Zero comes out as a space, so the
    // row is the corner, 'A' and 78 spaces.
    memory[158] = 0x00;
    EXPECT_EQ(sim.row_text(0), "\u2554A" + std::string(77, ' ') + " ");
    // Two hex digits per cell: 70 for the first, then the default 07.
    EXPECT_EQ(sim.attributes().substr(0, 6), "700707");
    // 25 rows of 80 cells and a line end; the corner glyph takes 3 bytes in UTF-8, 2 more than the
    // one counted for its cell.
    EXPECT_EQ(sim.screen().size(), 25 * 81u + 2);   // one glyph of 3 bytes
    EXPECT_EQ(sim.screen_uses(), 1);
}

}   // namespace

namespace {

TEST(Sim, ProbesSeeTheScreenWhileTheProgramWaits) {
    // A check is a script step like a key, so it runs when the program waits again, by which time
    // the key before it has been echoed.
    Sim sim;
    std::string seen;
    sim.key(key::of_char('1'))
        .check([&] { seen += static_cast<char>(sim.ch(0, 0)); })
        .key(key::of_char('2'))
        .check([&] {
            seen += static_cast<char>(sim.ch(0, 1));
            // The script would end here; without this key the program's next read would leave the
            // run stuck.
            sim.key(key::escape);   // a probe may script on
        });
    int status = sim.run([] {
        for (;;) {
            uint16_t code = bios_read_key();
            if (code == key::escape) return 7;
            // The cast drops the scan code in the high byte and leaves the character.
            bios_teletype(static_cast<uint8_t>(code), 0);
        }
    });
    EXPECT_EQ(status, 7);
    EXPECT_EQ(seen, "12");
}

}   // namespace

namespace {

// A poll loop that never idles still comes to an end.
TEST(Sim, BusyPollingForAKeyIsStuckNotHung) {
    Sim sim;
    sim.key(key::enter);
    EXPECT_EQ(sim.run([] {
        // The loop has no idle in it, so the polls themselves must move time and let the script
        // deliver Enter.
        while (!bios_key_available(nullptr)) {}
        return static_cast<int>(bios_read_key());
    }),
              key::enter);
    EXPECT_THROW(sim.run([] {
        uint16_t buttons = 0;
        // No button is scripted, so this can end only by the Sim giving up.
        do mousedrv_get_state(nullptr, nullptr, &buttons);
        while (buttons == 0);
        return 0;
    }),
                 SimStuck);
}

}   // namespace

namespace {

// Held at namespace scope, a Sim is destroyed at the program's end after
// the machine's own statics: its teardown must not call into them.
std::unique_ptr<Sim> held_to_the_end;

TEST(SimDeathTest, DestroyedDuringStaticDestruction) {
    // The statement runs in a child process, so the Sim held there never reaches this one.
    // std::exit runs the static destructors, and the test asks for status 0 and nothing on stderr.
    EXPECT_EXIT(
        {
            held_to_the_end = std::make_unique<Sim>();
            held_to_the_end->type("x");
            dos_find_first("*.*", 0x10);   // a search the DOS layer keeps
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST(Sim, NoHostLeftBehind) {
    { Sim sim; }
    // A default host stands in once the Sim is gone, so pc_host() is not null between Sims.
    EXPECT_NE(pc_host(), nullptr);
    // Without a host, a wait for input fails at once instead of hanging.
    EXPECT_THROW(bios_read_key(), std::runtime_error);
    Sim again;
    EXPECT_EQ(pc_host(), &again);
}

}   // namespace
