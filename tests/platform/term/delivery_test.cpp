// The delivery of terminal input to the PC, driven with what a terminal
// sends, the program's looks and its reads of the keyboard buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/term/term_delivery.h"
#include "platform/term/term_keys.h"
#include "tests/support/cases.h"

namespace {
// The BIOS buffer (16 keys) and the mouse driver, as a log of what came.
class Machine : public TermInputSink {
public:
    // Once 16 keys are in, this stays true until a "read" step of the case takes some out; nothing
    // in the class removes a key.
    bool keyboard_full() override { return keys.size() >= 16; }
    // Takes the code even with 16 keys already there, so a delivery that did not ask keyboard_full
    // first would show as extra letters in the log.
    void push_key(uint16_t code) override {
        keys.push_back(code);
        char c = static_cast<char>(code & 0xFF);
        // Keys that come in a row share one entry, and a bell or a mouse call between them starts
        // a new one, as in "keys q, bell, keys y". Searching backwards from position 0 tests just
        // the beginning of the entry.
        if (log.empty() || log.back().rfind("keys ", 0) != 0) log.push_back("keys ");
        log.back() += c;
    }
    void bell() override { log.push_back("bell"); }
    void mouse_motion(int dx, int dy) override {
        char text[32];
        std::snprintf(text, sizeof text, "move %d,%d", dx, dy);
        log.push_back(text);
    }
    void mouse_buttons(uint16_t bits) override { log.push_back("buttons " + std::to_string(bits)); }

    std::deque<uint16_t> keys;
    std::vector<std::string> log;
};

// A step: bytes from the terminal, a look of the program ("look"), or the
// program reading keys from the buffer ("read N").
struct Case {
    const char* what;
    std::vector<std::string> steps;
    // What came at each look, and since the one before (a bell rings as a
    // key comes); "-" for nothing.
    std::vector<std::string> looks;
    // How many keys the delivery still holds after the last step: of 17 letters, 16 fill the
    // buffer and 1 is held.
    size_t held_after = 0;
};

std::string joined(const std::vector<std::string>& parts, const char* between) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : between) + part;
    return text;
}

std::string repeated(char c, int count) { return std::string(static_cast<size_t>(count), c); }
std::string letters(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('a' + i % 26);
    return text;
}

// Each case starts with a fresh decoder, delivery and machine. Bytes are decoded and handed to the
// delivery at once, while the looks decide when it may pass things on. Steps are told apart by
// their text, so terminal input here cannot be "look" or begin with "read ".
void run_cases(const std::vector<Case>& cases) {
    for_each_case(cases, [&](const Case& c) {
        TermDecoder decoder;
        TermDelivery delivery;
        Machine machine;
        std::vector<std::string> looks;
        for (const std::string& step : c.steps) {
            if (step == "look") {
                delivery.deliver(machine);
                looks.push_back(machine.log.empty() ? "-" : joined(machine.log, ", "));
                // Emptied so that the next look shows just what is new. A bell rung by take
                // between two looks stays in the log for the second one.
                machine.log.clear();
            } else if (step.rfind("read ", 0) == 0) {
                for (int n = std::stoi(step.substr(5)); n > 0 && !machine.keys.empty(); --n)
                    machine.keys.pop_front();
            } else {
                std::vector<TermEvent> events;
                decoder.feed(step, events);
                for (const TermEvent& event : events) delivery.take(event, machine);
            }
        }
        EXPECT_EQ(joined(looks, " / "), joined(c.looks, " / "));
        EXPECT_EQ(delivery.held(), c.held_after);
    });
}

const std::string press = "\x1b[<0;5;5M", release = "\x1b[<0;5;5m";
}   // namespace

// A program that polls the button state would miss a press and release delivered together, so each
// change needs its own look. Left is bit 1 and right is bit 2: the two-button case goes 1, 3, 1, 0
// over four looks.
TEST(TermDelivery, OneButtonChangePerLook) {
    run_cases({
        {"a click in one read comes in two looks",
         {press + release, "look", "look", "look"},
         {"buttons 1", "buttons 0", "-"}},
        {"keys after a press wait for the next look; the first lets it go",
         {press + "ab", "look", "look", "look"},
         {"buttons 1", "buttons 0, keys a", "keys b"}},
        {"motion before a press comes with it",
         {"\x1b[<35;5;4M\x1b[<35;5;5M" + press, "look"},
         {"move 0,16, buttons 1"}},
        {"two buttons, then both let go",
         {press + "\x1b[<2;5;5M\x1b[<2;5;5m" + release, "look", "look", "look", "look"},
         {"buttons 1", "buttons 3", "buttons 1", "buttons 0"}},
    });
}

// Keys queue behind the 16-key buffer while mouse events pass them. In the second case the release
// caused by "x" arrives at the second look, though "x" itself still waits behind "qrst". In the
// bell case 146 keys arrive: 128 are held, 18 ring at once, and the look then moves 16 out,
// leaving 112.
TEST(TermDelivery, KeysWaitForRoomAndTheMouseNeverWaitsForThem) {
    run_cases({
        {"a paste longer than the buffer comes as the program reads",
         {letters(20), "look", "look", "read 16", "look"},
         {"keys abcdefghijklmnop", "-", "keys qrst"}},
        {"the paste, then a press, a key and the release, all at once",
         {letters(20) + press + "x" + release, "look", "look", "look", "read 16", "look", "look"},
         {"keys abcdefghijklmnop, buttons 1", "buttons 0", "-", "keys qrstx", "-"}},
        {"motion reaches the driver while keys wait",
         {letters(17), "look", "\x1b[<35;5;4M\x1b[<35;6;4M", "look"},
         {"keys abcdefghijklmnop", "move 16,0"},
         1},
        {"a key that waits lets go only what was held before it",
         {letters(17), "look", press, "look", "read 16", "look", "look"},
         {"keys abcdefghijklmnop", "buttons 1", "keys q", "-"}},
        {"past 128 waiting keys the bell rings",
         {letters(16) + repeated('z', 130), "look"},
         {joined(std::vector<std::string>(18, "bell"), ", ") + ", keys abcdefghijklmnop"},
         128 - 16},
        {"a character with no code rings in its place",
         {letters(17) + "\xe2\x82\xac" + "y", "look", "read 16", "look"},
         {"keys abcdefghijklmnop", "keys q, bell, keys y"}},
    });
}

// One row is 16 units of motion. In the first case the pointer goes from row 5 to 9 without the
// focus and then to 10 with it, giving 16 and not 80. After a key the next report sets a new
// starting place, so rows 5, 7, 8 give 16 and not 48.
TEST(TermDelivery, FocusMotionAfterKeysAndTheWheel) {
    run_cases({
        {"motion without the focus moves nothing, its place is followed",
         {"\x1b[<35;5;5M\x1b[O\x1b[<35;5;9M\x1b[I\x1b[<35;5;10M", "look"},
         {"move 0,16"}},
        {"a focus-out lets go of a held button",
         {press + "\x1b[O", "look", "look"},
         {"buttons 1", "buttons 0"}},
        {"a click without the focus still counts",
         {"\x1b[O" + press + release, "look", "look"},
         {"buttons 1", "buttons 0"}},
        {"the first report after a key moves nothing",
         {"\x1b[<35;5;5M", "look", "a\x1b[<35;5;7M\x1b[<35;5;8M", "look"},
         {"-", "keys a, move 0,16"}},
        {"a key lets go of the button, then the next press counts",
         {press, "look", "x" + press, "look", "look"},
         {"buttons 1", "buttons 0, keys x", "buttons 1"}},
        {"the wheel moves by one row each step",
         {"\x1b[<35;5;5M\x1b[<65;5;5M\x1b[<64;5;5M\x1b[<64;5;5M", "look"},
         {"move 0,16, move 0,-16, move 0,-16"}},
        {"the wheel works without the focus", {"\x1b[O\x1b[<65;5;5M", "look"}, {"move 0,16"}},
    });
}
