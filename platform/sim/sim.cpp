// The simulator host: virtual time that passes only while the program
// idles, a script of input steps, and the screen read back as text.
#include "platform/sim/sim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/bios.h"
#include "platform/cp437.h"
#include "platform/hardware.h"
#include "platform/keys.h"
#include "platform/mousedrv.h"
#include "platform/pc/pc_internal.h"

namespace {

// How run() learns of DOS function 4Ch; not a std::exception, so nothing
// on the way up takes it for an error of its own.
struct SimExit {
    int status;
};

uint64_t cycles(double seconds) {
    if (seconds <= 0) return 0;
    return static_cast<uint64_t>(std::llround(seconds * pc_timer_hz));
}

}   // namespace

Sim::Sim(const PcConfig& config) { pc_reset(config, this); }

// Only the host leaves: a Sim may die during the program's static
// destruction, when the machine's other statics are gone; the next Sim
// resets the machine anyway.
Sim::~Sim() { pc_detach_host(this); }

// ---- Input script -----------------------------------------------------

Sim& Sim::add(Step step) {
    step.timing = pending_timing_;
    step.seconds = pending_seconds_;
    pending_timing_ = StepTime::on_wait;
    pending_seconds_ = 0;
    // after() with nothing before it counts from now.
    if (next_ == steps_.size()) last_step_time_ = now_;
    steps_.push_back(step);
    waiting_ = false;
    return *this;
}

Sim& Sim::key(uint16_t code) { return add({StepKind::key, code, 0, 0, {}, 0, {}}); }

Sim& Sim::keys(std::initializer_list<uint16_t> codes) {
    for (uint16_t code : codes) key(code);
    return *this;
}

Sim& Sim::type(std::string_view text) {
    for (char c : text) key(key::of_char(static_cast<uint8_t>(c)));
    return *this;
}

Sim& Sim::mouse_move(int dx_mickeys, int dy_mickeys) {
    return add({StepKind::motion, 0, dx_mickeys, dy_mickeys, {}, 0, {}});
}

Sim& Sim::mouse_buttons(uint16_t bits) { return add({StepKind::buttons, bits, 0, 0, {}, 0, {}}); }

Sim& Sim::check(std::function<void()> probe) {
    return add({StepKind::probe, 0, 0, 0, {}, 0, std::move(probe)});
}

Sim& Sim::when_settled() {
    pending_timing_ = StepTime::settled;
    pending_seconds_ = 0;
    return *this;
}

Sim& Sim::at(double seconds) {
    pending_timing_ = StepTime::at;
    pending_seconds_ = seconds;
    return *this;
}

Sim& Sim::after(double seconds) {
    pending_timing_ = StepTime::after;
    pending_seconds_ = seconds;
    return *this;
}

bool Sim::script_done() const { return next_ == steps_.size(); }

void Sim::set_stuck_after(double seconds) { stuck_after_ = seconds; }
void Sim::set_time_limit(double seconds) { time_limit_ = seconds; }

// The limit counts from the start of the run (outside run(), of the machine).
uint64_t Sim::time_end() const { return (running_ ? run_start_ : 0) + cycles(time_limit_); }

// Polled now and at the idle before, with nothing drawn in between.
bool Sim::settled(bool waiting_for_input) {
    bool before = polled_before_;
    polled_before_ = waiting_for_input;
    if (!waiting_for_input) return false;
    const uint8_t* memory = pc_adapter_memory();
    Shown now{std::vector<uint8_t>(memory, memory + 4000),
              static_cast<uint16_t>(bios_cursor_row() << 8 | bios_cursor_column()), bios_cursor_shape()};
    bool same = before && now == last_shown_;
    last_shown_ = std::move(now);
    return same;
}

uint64_t Sim::step_due(const Step& step) const {
    switch (step.timing) {
        case StepTime::at: return cycles(step.seconds);
        case StepTime::after: return last_step_time_ + cycles(step.seconds);
        default: return now_;
    }
}

// `step` is a copy: a probe may script more steps.
void Sim::deliver(const Step& step) {
    last_step_time_ = now_;
    ++next_;
    waiting_ = false;
    switch (step.kind) {
        case StepKind::key: bios_push_key(step.code); break;
        case StepKind::motion: mousedrv_motion(step.dx, step.dy); break;
        case StepKind::buttons: mousedrv_buttons(step.code); break;
        case StepKind::probe: step.probe(); break;
    }
}

// ---- Running ----------------------------------------------------------

int Sim::run(int (*entry)()) {
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{running_};
    running_ = true;
    run_start_ = now_;
    try {
        return entry();
    } catch (const SimExit& end) {
        return end.status;
    }
}

void Sim::advance(double seconds) {
    uint64_t target = now_ + cycles(seconds);
    struct Advancing {
        bool& flag;
        ~Advancing() { flag = false; }
    } advancing{advancing_};
    advancing_ = true;
    advance_to_ = target;
    while (now_ < target) pc_idle();
}

double Sim::seconds() const { return static_cast<double>(now_) / pc_timer_hz; }

// ---- PcHost -----------------------------------------------------------

uint64_t Sim::now() { return now_; }

// One step at most per wait: an on-wait step once the program waits for
// input, a timed one once its time has come (time runs on to it).
void Sim::wait(uint64_t deadline, bool waiting_for_input) {
    const uint64_t before = now_;
    if (advancing_ && deadline > advance_to_) deadline = advance_to_;
    if (next_ < steps_.size()) {
        const Step& step = steps_[next_];
        if (step.timing == StepTime::on_wait || step.timing == StepTime::settled) {
            bool ready = step.timing == StepTime::on_wait ? waiting_for_input : settled(waiting_for_input);
            if (ready) {
                // What follows a step settles afresh.
                polled_before_ = false;
                deliver(Step(step));
                return;
            }
        } else {
            uint64_t due = step_due(step);
            if (due <= deadline) {
                if (due > now_) now_ = due;
                if (!advancing_ && now_ > time_end()) {
                    now_ = std::max(before, time_end());
                    stuck("past the time limit");
                }
                deliver(Step(step));
                return;
            }
        }
    } else if (waiting_for_input && !waiting_ && !advancing_) {
        waiting_ = true;
        waiting_since_ = now_;
    }
    if (deadline > now_) now_ = deadline;
    if (advancing_) return;
    if (now_ > time_end()) {
        now_ = std::max(before, time_end());
        stuck("past the time limit");
    }
    if (waiting_ && waiting_for_input && now_ - waiting_since_ > cycles(stuck_after_))
        stuck("waiting for input the script does not give");
}

void Sim::stuck(const std::string& reason) const {
    char when[96];
    std::snprintf(when, sizeof when, " at %.3f s (script step %zu of %zu)\n", seconds(), next_,
                  steps_.size());
    throw SimStuck("stuck: " + reason + when + dump());
}

void Sim::screen_used() { ++screen_uses_; }
void Sim::bell() { ++bells_; }
void Sim::speaker(bool, uint16_t) {}

void Sim::exit_program(int status) {
    if (running_) throw SimExit{status};
    throw SimStuck("exit " + std::to_string(status));
}

// ---- What the screen shows ----------------------------------------------

uint8_t Sim::ch(int row, int column) const {
    if (row < 0 || row >= 25 || column < 0 || column >= 80) return 0;
    return pc_adapter_memory()[(row * 80 + column) * 2];
}

uint8_t Sim::attr(int row, int column) const {
    if (row < 0 || row >= 25 || column < 0 || column >= 80) return 0;
    return pc_adapter_memory()[(row * 80 + column) * 2 + 1];
}

std::string Sim::row_text(int row) const {
    std::string text;
    char utf8[4];
    for (int column = 0; column < 80; ++column)
        text.append(utf8, static_cast<size_t>(cp437_utf8(ch(row, column), utf8)));
    return text;
}

std::string Sim::screen() const {
    std::string text;
    for (int row = 0; row < 25; ++row) text += row_text(row) + '\n';
    return text;
}

std::string Sim::attributes() const {
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            uint8_t a = attr(row, column);
            text += hex[a >> 4];
            text += hex[a & 15];
        }
        text += '\n';
    }
    return text;
}

std::string Sim::dump() const {
    char cursor[96];
    std::snprintf(cursor, sizeof cursor, "cursor: row %u column %u shape %04X\n", bios_cursor_row(),
                  bios_cursor_column(), bios_cursor_shape());
    return "screen:\n" + screen() + "attributes:\n" + attributes() + cursor;
}

int Sim::bells() const { return bells_; }
int Sim::screen_uses() const { return screen_uses_; }
