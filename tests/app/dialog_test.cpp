// The message, question and error windows, the centring they share, and
// the speaker's alert.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/converter.h"
#include "mxwin.h"
#include "platform/bios.h"
#include "platform/hardware.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/pc/pc_probes.h"
#include "tests/support/app_run.h"
#include "tests/support/cases.h"

namespace {

// Runs the program's dialogs and its alert inside the simulated PC, then checks answers, screen,
// tones and timing. A test scripts keys or mouse moves on the simulator and hands over a function,
// which is kept in a global; the simulator enters run_call, which opens the window library, clears
// the screen and starts the mouse before calling it. Those functions capture nothing, so results
// come back through the global or through statics, and the checks follow once the run is over.
constexpr double tick = 65536.0 / 1193182.0;

// What the program is asked to do inside the simulated PC, and its answer.
struct Call {
    int (*work)();
    int result = 0;
};
Call call;
// The work's answer goes into call.result and not into the return value, so a dialog may answer
// non-zero without failing run().
int run_call() {
    if (wl_open("MX.WLB") != 0) return -100;
    scr_clear();
    mouse_init();
    call.result = call.work();
    return 0;
}

// The speaker's changes, each with whether the text had reached the
// console by then.
class Watch : public Sim {
public:
    struct Event {
        double at;
        bool on;
        uint16_t divisor;
        bool text_written;
    };
    std::vector<Event> events;
    const char* text = "";
    // The transcript is searched at the moment of the change, because after the run the order of
    // sound and text could no longer be told.
    void speaker(bool on, uint16_t divisor) override {
        events.push_back({seconds(), on, divisor, strstr(pc_console_transcript(), text) != nullptr});
    }
};

class Dialogs : public ::testing::Test {
protected:
    ScratchDir dir;
    Watch sim;
    void SetUp() override { app_fresh_start(); }
    void TearDown() override {
        runtime_reset();
        app_reset();
    }
    int run(int (*work)()) {
        call = {work, 0};
        EXPECT_EQ(sim.run(run_call), 0);
        return call.result;
    }
};

TEST_F(Dialogs, AlertIsFourTonesOfTheOldDivisors) {
    run([] {
        snd_alert();
        return 0;
    });
    std::vector<uint16_t> divisors;
    for (const auto& e : sim.events)
        if (e.on) divisors.push_back(e.divisor);
    // 1,175,552 / 880 and / 660, about 1.5 % above the asked pitches.
    EXPECT_EQ(divisors, (std::vector<uint16_t>{1335, 1781, 1335, 1781}));
    ASSERT_GE(sim.events.size(), 2u);
    EXPECT_FALSE(sim.events.back().on);
    double length = sim.events.back().at - sim.events.front().at;
    // A wait counted in ticks can begin partway through one, so its length varies by up to a tick:
    // here 3 to 4 ticks, 0.165 to 0.220 s. The 1e-6 absorbs rounding.
    EXPECT_GT(length, 3 * tick - 1e-6);
    EXPECT_LT(length, 4 * tick + 1e-6);
    // Integer division drops the fractions of 1335.85 and 1781.14.
    EXPECT_EQ(0x0011F000u / 880, 1335u);
    EXPECT_EQ(0x0011F000u / 660, 1781u);
}

TEST_F(Dialogs, ToneProgramsChannelTwoAndTheGate) {
    run([] {
        snd_tone(660, 2);
        return 0;
    });
    const PcSpeakerEvent* events;
    int n = pc_speaker_events(&events);
    ASSERT_EQ(n, 2);
    EXPECT_TRUE(events[0].on);
    EXPECT_EQ(events[0].divisor, 1781);
    EXPECT_FALSE(events[1].on);
    // Event times are clock counts, so a tone of 2 ticks spans 65536 to 131072 of them.
    double length = static_cast<double>(events[1].at - events[0].at) / 1193182.0;
    EXPECT_GT(length, 1 * tick - 1e-6);
    EXPECT_LT(length, 2 * tick + 1e-6);
    // Bits 0 and 1 of port 61h are the timer 2 gate and the speaker data line; both must be clear
    // after the tone.
    EXPECT_EQ(pc_in(0x61) & 3, 0);
}

TEST_F(Dialogs, CentringInTheWindowsWidth) {
    static int width;
    static int offsets[4];
    run([] {
        int h = win_open("MSGBOX", 22, 1);
        if (h == -1) return -1;
        width = win_width(h);
        std::string text;
        const int lengths[4] = {width, width - 1, width - 2, width + 5};
        for (int i = 0; i < 4; ++i) offsets[i] = app_centre(h, std::string(lengths[i], 'x').c_str());
        win_close(h, 23, 2);
        return 0;
    });
    // run() accepts a work that returns -1, so a failed win_open must stop the test here; the
    // zeroed statics would satisfy three of the four checks below.
    ASSERT_EQ(call.result, 0);
    EXPECT_EQ(offsets[0], 0) << "as wide as the window";
    EXPECT_EQ(offsets[1], 0) << "one narrower: the half column dropped";
    EXPECT_EQ(offsets[2], 1) << "two narrower";
    EXPECT_EQ(offsets[3], 0) << "wider than the window";
}

TEST_F(Dialogs, MessageBoxCentresItsText) {
    static int column, row, width;
    run([] {
        int h = app_msg_box("Translating page file ...");
        column = win_col(h), row = win_row(h), width = win_width(h);
        return h;
    });
    ASSERT_NE(call.result, -1);
    int at = find_on_row(sim, row, "Translating page file ...");   // the window's second row
    ASSERT_NE(at, -1) << sim.dump();
    // The text has 25 characters. The window's column counts from 1 and the found position from 0,
    // hence the - 1: column 21 and width 40 would give 20 + 7 = 27.
    EXPECT_EQ(at, column - 1 + (width - 25) / 2);
}

// In def and answer 1 is yes and 0 is no. Escape gives the default, even when that is yes.
struct YesNoCase {
    const char* what;
    int def;
    std::vector<uint16_t> keys;
    int answer;
};

TEST_F(Dialogs, QuestionDefaultsAndAnswers) {
    const YesNoCase cases[] = {
        {"default no, Enter", 0, {key::enter}, 0},
        {"default no, Escape", 0, {key::escape}, 0},
        {"default no, Space", 0, {key::space}, 0},
        {"default no, Left and Enter: yes", 0, {key::left, key::enter}, 1},
        {"default no, Right wraps to yes", 0, {key::right, key::enter}, 1},
        {"default yes, Enter", 1, {key::enter}, 1},
        {"default yes, Escape", 1, {key::escape}, 1},
        {"default yes, Right and Enter: no", 1, {key::right, key::enter}, 0},
        {"default no, F1 runs the bar again", 0, {key::f1, key::left, key::enter}, 1},
    };
    for_each_case(cases, [&](const YesNoCase& c) {
        // Each case needs its own simulator and a fresh start, so that no keys or screen text
        // carry over; run() is bypassed because it uses the fixture's simulator.
        Watch one;
        app_fresh_start();
        for (uint16_t k : c.keys) one.key(k);
        static int def;
        def = c.def;
        call = {[] { return app_yes_no(def, "File already exists. Replace?"); }, 0};
        EXPECT_EQ(one.run(run_call), 0);
        EXPECT_EQ(call.result, c.answer);
        EXPECT_TRUE(one.script_done());
        EXPECT_NE(std::string(pc_console_transcript()).find("File already exists. Replace?"),
                  std::string::npos);
    });
}

TEST_F(Dialogs, QuestionIgnoresKeysTypedBeforeIt) {
    static int answer;
    sim.key(key::enter);
    run([] {
        // Were this Left kept, the scripted Enter would answer yes, as in the table above; 0 shows
        // that it was dropped.
        bios_push_key(key::left);   // typed before the question shows
        answer = app_yes_no(0, "File already exists. Replace?");
        return 0;
    });
    EXPECT_EQ(answer, 0);
}

TEST_F(Dialogs, ErrorWindowSoundsThenShowsAndWaits) {
    sim.text = "File write error.";
    // One second is well after the alert, which ends within about 0.22 s.
    sim.at(1.0).key(key::of_char('x'));
    run([] {
        // Typed before the window opens: these must not answer it.
        bios_push_key(key::enter);
        bios_push_key(key::escape);
        app_err_box("File write error.");
        return 0;
    });
    EXPECT_GE(sim.seconds(), 1.0) << "the window waited for the key typed after it showed";
    ASSERT_GE(sim.events.size(), 2u);
    for (const auto& e : sim.events) EXPECT_FALSE(e.text_written) << "the text comes after the alert";
    double length = sim.events.back().at - sim.events.front().at;
    EXPECT_GT(length, 3 * tick - 1e-6);
    EXPECT_LT(length, 4 * tick + 1e-6);
    EXPECT_NE(std::string(pc_console_transcript()).find("File write error."), std::string::npos);
}

// A key that comes while the window is opening and sounding is not taken
// as the answer: the user has not seen the text yet.
TEST_F(Dialogs, ErrorWindowIgnoresKeysTypedWhileItOpens) {
    // The Enter at 0.02 s falls inside the alert, which lasts at least 0.165 s. Had it been taken,
    // the run would end long before 2.0 s.
    sim.at(0.02).key(key::enter).at(2.0).key(key::of_char('x'));
    run([] {
        app_err_box("File write error.");
        return 0;
    });
    EXPECT_GE(sim.seconds(), 2.0) << "the window waited for a key typed after it showed";
}

TEST_F(Dialogs, ErrorWindowClosesOnAMouseMove) {
    // No key is scripted, so only the mouse can close the window.
    sim.at(1.0).mouse_move(8, 0);   // one cell right at the driver's ratio of 8
    run([] {
        app_err_box("Nonexistent filename: SONG.INT");
        return 0;
    });
    EXPECT_TRUE(sim.script_done());
    EXPECT_FALSE(on_screen(sim, "Nonexistent filename")) << "the window closed";
}

}   // namespace
