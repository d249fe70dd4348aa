// Terminal input on its way to the PC: the decoder's events held until the
// program looks, and handed to the keyboard buffer and the mouse driver
// by the rules that keep a click whole and keep keys and the mouse from
// blocking each other. No terminal is needed to run it.
//
// - One button change per look of the program: a press and its release
//   that came in one read must not pass between two looks, or the click
//   is lost. Whatever came after the change waits for the next look.
// - Keys wait in order while the BIOS buffer is full (a pasted name is
//   longer than its 16 codes); at most `keys_held_max` wait, a key past
//   that rings the bell as the BIOS does. Mouse reports and focus changes
//   never wait behind them.
// - A key or a focus-out lets every button go, where it came in the
//   input: a terminal can lose a release (the pointer left the window).
// - Motion moves the pointer only while the terminal has the focus (a
//   desktop's pointer passes over a window it does not mean), and the
//   first report after a key moves nothing: the pointer's place is taken
//   anew, so a hand coming back to the mouse does not end an input.
// - A wheel step is motion of one row.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/term/term_keys.h"
#include "platform/term/term_mouse.h"

// Where delivered input goes: the BIOS keyboard buffer and the mouse driver.
class TermInputSink {
public:
    virtual ~TermInputSink() = default;
    virtual bool keyboard_full() = 0;
    virtual void push_key(uint16_t code) = 0;
    virtual void bell() = 0;
    virtual void mouse_motion(int dx_mickeys, int dy_mickeys) = 0;
    virtual void mouse_buttons(uint16_t bits) = 0;
};

class TermDelivery {
public:
    static constexpr size_t keys_held_max = 128;

    // Holds the decoder's events; a key past the limit rings at once.
    void take(const TermEvent& event, TermInputSink& sink);
    // One look of the program: true when anything was delivered.
    bool deliver(TermInputSink& sink);

    bool holding() const { return !held_.empty(); }
    size_t held() const { return held_.size(); }
    // The buttons the mouse driver was last given.
    uint16_t buttons() const { return buttons_; }
    bool focused() const { return focused_; }

private:
    enum class Kind : uint8_t { key, refused, mouse, let_go, focus_in, focus_out };
    struct Held {
        Kind kind;
        TermEvent event;
    };
    static bool keyboard_side(Kind kind) { return kind == Kind::key || kind == Kind::refused; }
    // True when the buttons changed.
    bool apply(const Held& held, TermInputSink& sink);
    bool set_buttons(uint16_t bits, TermInputSink& sink);

    std::deque<Held> held_;
    size_t keys_held_ = 0;
    uint16_t taken_buttons_ = 0;   // as the last held event leaves them
    uint16_t buttons_ = 0;
    bool focused_ = true;   // a terminal without focus reports says nothing
    TermMouseTrack track_;
};
