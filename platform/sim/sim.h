// The simulator host: the emulated PC with virtual time, a chosen adapter
// and mouse, scripted input and a screen dump. A run can never hang: a
// program that waits for input the script will never give, or that runs
// past the time limit, ends the run with SimStuck.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

// The run ended because the program waited for input that never comes, or
// ran past its time limit; what() holds the reason and a screen dump.
struct SimStuck : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Sim : public PcHost {
public:
    // Resets the machine with `config` and attaches it to this simulator.
    explicit Sim(const PcConfig& config = {});
    // Detaches it (the machine keeps its state until the next Sim resets
    // it); safe also during the program's static destruction.
    ~Sim() override;

    // ---- Input script -------------------------------------------------
    // Steps are taken in order, at most one at each idle of the program
    // (each time round one of its wait loops), never in between:
    // - by default, at the first idle after the program polled the keyboard
    //   (BIOS 16h) or the mouse (driver 33h) since the idle before. That may
    //   be a pause that merely follows a poll, with more still to be drawn:
    //   the pick list, for one, polls the keyboard and then draws and pauses
    //   before its bar is painted and the pointer placed;
    // - after when_settled(), at the first idle at which the program polled
    //   for input, having polled at the idle before as well, with the screen
    //   (video memory, cursor place and shape) unchanged since then: the
    //   program waits for input with nothing left to draw (in a bar, once the
    //   bar is painted and the pointer placed);
    // - after at() or after(), at the first idle at or past that virtual
    //   time (time runs on to it), polled or not.
    Sim& key(uint16_t code);
    Sim& keys(std::initializer_list<uint16_t> codes);
    Sim& type(std::string_view text);   // CP437 bytes as keys with their scan codes
    Sim& mouse_move(int dx_mickeys, int dy_mickeys);
    Sim& mouse_buttons(uint16_t bits);   // driver bits: 1 left, 2 right, 4 middle; 0 releases
    // A step that calls `probe` (to look at the screen while the program
    // waits for input there); it delivers no input.
    Sim& check(std::function<void()> probe);
    Sim& when_settled();          // the next step once the program waits settled
    Sim& at(double seconds);      // the next step at this virtual time
    Sim& after(double seconds);   // the next step this long after the previous one
                                  // (after now when the script has run out)
    bool script_done() const;

    // Virtual seconds the program may wait for input with nothing left in
    // the script before the run counts as stuck (default 10), and the limit
    // of a whole run (default 3600, from the start of run()).
    void set_stuck_after(double seconds);
    void set_time_limit(double seconds);

    // Runs the program's entry to its end: its exit status (from returning
    // or from DOS function 4Ch). Throws SimStuck. A program that ends
    // through DOS function 4Ch outside run() throws SimStuck("exit <status>").
    int run(int (*entry)());

    // Lets virtual time pass as the program idles (for unit tests): timer
    // interrupts and timed steps come, and nothing counts as stuck.
    void advance(double seconds);
    double seconds() const;

    // ---- What the screen shows ------------------------------------------
    uint8_t ch(int row, int column) const;   // of the adapter's video memory
    uint8_t attr(int row, int column) const;
    std::string row_text(int row) const;   // 80 characters as UTF-8
    std::string screen() const;            // 25 lines as UTF-8, '\n' after each
    std::string attributes() const;        // 25 lines of 80 two-digit hex attributes
    std::string dump() const;              // screen, attributes, cursor

    // Bell rings (BIOS teletype 07h, and the beep of a full keyboard buffer).
    int bells() const;
    // Times the machine told the host its screen came into use (once a run).
    int screen_uses() const;

    // PcHost
    uint64_t now() override;
    void wait(uint64_t deadline, bool waiting_for_input) override;
    void screen_used() override;
    void bell() override;
    void speaker(bool on, uint16_t divisor) override;
    [[noreturn]] void exit_program(int status) override;

private:
    enum class StepKind : uint8_t { key, motion, buttons, probe };
    enum class StepTime : uint8_t { on_wait, settled, at, after };
    struct Step {
        StepKind kind;
        uint16_t code;   // key code or button bits
        int dx, dy;      // mickeys
        StepTime timing;
        double seconds;   // at: the virtual time; after: since the step before
        std::function<void()> probe;
    };
    Sim& add(Step step);
    uint64_t step_due(const Step& step) const;
    void deliver(const Step& step);
    [[noreturn]] void stuck(const std::string& reason) const;
    uint64_t time_end() const;
    bool settled(bool waiting_for_input);

    // What the program showed at its last idle that polled for input.
    struct Shown {
        std::vector<uint8_t> cells;
        uint16_t cursor = 0, shape = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown last_shown_;
    bool polled_before_ = false;   // the idle before polled for input

    std::vector<Step> steps_;
    size_t next_ = 0;
    StepTime pending_timing_ = StepTime::on_wait;
    double pending_seconds_ = 0;
    uint64_t now_ = 0;
    double stuck_after_ = 10, time_limit_ = 3600;
    uint64_t waiting_since_ = 0;
    bool waiting_ = false;     // waiting for input with the script exhausted
    bool advancing_ = false;   // in advance(): no stuck or time-limit checks
    uint64_t advance_to_ = 0;
    bool running_ = false;   // in run()
    uint64_t run_start_ = 0;
    int bells_ = 0;
    int screen_uses_ = 0;
    uint64_t last_step_time_ = 0;
};
