// The terminal host's input path without a terminal: bytes through the
// decoder, its events through the delivery to a 16-key keyboard buffer and
// a mouse driver, with the program's looks and key reads at any moment.
// Must hold: every button change the input makes reaches the driver, in
// order, one per look, also while the program reads no key, and nothing
// else does; every key taken reaches the
// buffer in order and only when it has room; a key past the limit rings;
// nothing stays held once the program keeps looking and reading.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/term/term_delivery.h"
#include "platform/term/term_keys.h"
#include "platform/term/term_mouse.h"

namespace {
constexpr size_t buffer_keys = 16;

// The keyboard buffer and the driver, checking each call as it comes.
class Machine : public TermInputSink {
public:
    bool keyboard_full() override { return keys.size() >= buffer_keys; }
    void push_key(uint16_t code) override {
        if (keys.size() >= buffer_keys) fuzz::fail("a key pushed into a full buffer");
        if (pushed >= expected_keys.size()) fuzz::fail("a key nobody typed", std::to_string(code));
        if (expected_keys[pushed] != code) fuzz::fail("a key out of order", std::to_string(code));
        ++pushed;
        keys.push_back(code);
    }
    void bell() override { ++bells; }
    void mouse_motion(int dx, int dy) override {
        if (!dx && !dy) fuzz::fail("a motion of nothing");
        total_dx += dx;
        total_dy += dy;
    }
    void mouse_buttons(uint16_t bits) override {
        if (changes >= expected_buttons.size() || expected_buttons[changes] != bits)
            fuzz::fail("a button change the input did not make", std::to_string(bits));
        ++changes;
        ++changes_this_look;
    }

    std::deque<uint16_t> keys;
    std::vector<uint16_t> expected_keys, expected_buttons;
    size_t pushed = 0, changes = 0, changes_this_look = 0, bells = 0;
    long total_dx = 0, total_dy = 0;
};

// The plain model of what the events ask of the driver.
struct Model {
    uint16_t buttons = 0;
    bool focused = true, known = false;
    int column = 0, row = 0;
    long dx = 0, dy = 0;
    size_t refused = 0, dropped = 0;
};

// Key sequences of the common terminals, and bytes that break them.
const char* const sequences[] = {
    "a",         "Z",       "1",        "\r",         "\n",        "\t",        "\x7f",     "\x03",
    "\x1a",      " ",       "\x1b",     "\x1b[",      "\x1bO",     "\x1b[A",    "\x1bOA",   "\x1bOP",
    "\x1b[1;5P", "\x1b[P",  "\x1b[11~", "\x1b[3~",    "\x1b[2~",   "\x1b[4h",   "\x1b[J",   "\x1b[1;5F",
    "\x1b[5;5~", "\x1b[8^", "\x1bOd",   "\x1b[[A",    "\x1b[Z",    "\x1bx",     "\xc3\xa9", "\xe2\x82\xac",
    "\xc3",      "\x80",    "\xf8",     "\x1b[?1;2c", "\x1b[200~", "\x1b[201~", "\x1b[<",   "\x1b[M",
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_, at_ = 0;
};

std::string sgr(int b, int x, int y, bool release) {
    char text[40];
    std::snprintf(text, sizeof text, "\x1b[<%d;%d;%d%c", b, x, y, release ? 'm' : 'M');
    return text;
}

struct Run {
    TermDecoder decoder;
    TermDelivery delivery;
    Machine machine;
    Model model;

    void events(std::vector<TermEvent>& events) {
        for (const TermEvent& event : events) {
            expect(event);
            size_t bells = machine.bells;
            delivery.take(event, machine);
            bool rang = machine.bells != bells;
            bool key_side = event.kind == TermEvent::Kind::key || event.kind == TermEvent::Kind::refused;
            if (rang && !key_side) fuzz::fail("a bell for a mouse report or focus change");
            if (rang) ++model.dropped;
            if (rang && event.kind == TermEvent::Kind::key) machine.expected_keys.pop_back();
            if (rang && event.kind == TermEvent::Kind::refused) --model.refused;
        }
        events.clear();
    }

    void expect(const TermEvent& event) {
        uint16_t before = model.buttons;
        switch (event.kind) {
            case TermEvent::Kind::key:
            case TermEvent::Kind::refused:
                if (event.kind == TermEvent::Kind::key)
                    machine.expected_keys.push_back(event.code);
                else
                    ++model.refused;
                model.buttons = 0;
                model.known = false;
                break;
            case TermEvent::Kind::focus_out:
                model.focused = false;
                model.buttons = 0;
                break;
            case TermEvent::Kind::focus_in: model.focused = true; break;
            case TermEvent::Kind::mouse:
                if (model.known && model.focused) {
                    model.dx += (event.column - model.column) * term_mickeys_per_cell;
                    model.dy += (event.row - model.row) * term_mickeys_per_cell;
                }
                model.dy += event.wheel * term_mickeys_per_cell;
                model.known = true;
                model.column = event.column;
                model.row = event.row;
                model.buttons = event.buttons;
                break;
        }
        if (model.buttons != before) machine.expected_buttons.push_back(model.buttons);
    }

    void feed(const std::string& bytes) {
        std::vector<TermEvent> out;
        decoder.feed(bytes, out);
        events(out);
    }

    void look() {
        machine.changes_this_look = 0;
        delivery.deliver(machine);
        if (machine.changes_this_look > 1) fuzz::fail("two button changes in one look");
    }
};
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    Run run;
    std::vector<TermEvent> out;
    while (in.more()) {
        uint8_t op = in.byte();
        switch (op % 10) {
            case 0: {   // raw bytes as one read
                std::string bytes;
                for (int n = in.byte() % 24 + 1; n > 0; --n) bytes += static_cast<char>(in.byte());
                run.feed(bytes);
                break;
            }
            case 1: {   // a known sequence, maybe cut at a read's end
                std::string bytes = sequences[in.byte() % (sizeof sequences / sizeof *sequences)];
                size_t cut = op / 10 % (bytes.size() + 1);
                run.feed(bytes.substr(0, cut));
                if (op & 0x80) run.feed(bytes.substr(cut));
                break;
            }
            case 2:
            case 3: {   // an SGR report: buttons, motion, wheel
                static const int codes[] = {0, 1, 2, 32, 33, 34, 35, 64, 65, 66, 16, 128, 3};
                int b = codes[in.byte() % (sizeof codes / sizeof *codes)];
                int x = in.byte() % 12 + 1, y = in.byte() % 12 + 1;
                run.feed(sgr(b, x, y, op & 0x40));
                break;
            }
            case 4: {   // an X10 report
                std::string bytes = "\x1b[M";
                bytes += static_cast<char>(32 + in.byte() % 100);
                bytes += static_cast<char>(33 + in.byte() % 12);
                bytes += static_cast<char>(33 + in.byte() % 12);
                run.feed(bytes);
                break;
            }
            case 5: run.feed(op & 0x10 ? "\x1b[O" : "\x1b[I"); break;
            case 6:   // the escape time ran out
                run.decoder.timeout(out);
                run.events(out);
                break;
            case 7:
            case 8: run.look(); break;
            case 9:   // the program reads keys
                for (int n = in.byte() % 17; n > 0 && !run.machine.keys.empty(); --n)
                    run.machine.keys.pop_front();
                break;
        }
    }

    // The input ends; the program goes on looking and reading.
    run.decoder.timeout(out);
    run.events(out);
    // First as a program waiting for the buttons' release, reading no key:
    // every button change still comes.
    size_t looks = run.delivery.held() + 2;
    for (size_t i = 0; i < looks; ++i) run.look();
    if (run.machine.changes != run.machine.expected_buttons.size())
        fuzz::fail("a button change waits behind the keys");
    for (size_t i = 0; i < looks && run.delivery.holding(); ++i) {
        run.look();
        run.machine.keys.clear();
    }
    if (run.delivery.holding()) fuzz::fail("input held for ever", std::to_string(run.delivery.held()));
    if (run.machine.pushed != run.machine.expected_keys.size()) fuzz::fail("a key taken and never delivered");
    if (run.machine.changes != run.machine.expected_buttons.size())
        fuzz::fail("a button change never delivered");
    if (run.delivery.buttons() != run.model.buttons)
        fuzz::fail("the driver's buttons differ from the input's");
    if (run.machine.bells != run.model.refused + run.model.dropped) fuzz::fail("bells without cause");
    if (run.machine.total_dx != run.model.dx || run.machine.total_dy != run.model.dy)
        fuzz::fail("motion differs from the input's");
    return 0;
}
