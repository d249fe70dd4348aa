// The delivery rules of terminal input (term_delivery.h) over a queue in the
// input's order, with the keys and the mouse each kept in their own order.
#include "platform/term/term_delivery.h"

void TermDelivery::take(const TermEvent& event, TermInputSink& sink) {
    Held held{Kind::mouse, event};
    switch (event.kind) {
        case TermEvent::Kind::key: held.kind = Kind::key; break;
        case TermEvent::Kind::refused: held.kind = Kind::refused; break;
        case TermEvent::Kind::mouse: held.kind = Kind::mouse; break;
        case TermEvent::Kind::focus_in: held.kind = Kind::focus_in; break;
        case TermEvent::Kind::focus_out: held.kind = Kind::focus_out; break;
    }
    if (keyboard_side(held.kind)) {
        // The buttons go and the pointer's place is taken anew here, in the
        // input's order, even when the key itself has to wait or is lost.
        if (taken_buttons_ || held_.empty() || held_.back().kind != Kind::let_go)
            held_.push_back({Kind::let_go, TermEvent{}});
        taken_buttons_ = 0;
        if (keys_held_ >= keys_held_max) {
            sink.bell();
            return;
        }
        ++keys_held_;
    }
    if (held.kind == Kind::mouse) taken_buttons_ = event.buttons;
    if (held.kind == Kind::focus_out) taken_buttons_ = 0;
    held_.push_back(held);
}

bool TermDelivery::deliver(TermInputSink& sink) {
    bool delivered = false, keys_wait = false;
    for (auto at = held_.begin(); at != held_.end();) {
        if (keyboard_side(at->kind)) {
            if (keys_wait || (at->kind == Kind::key && sink.keyboard_full())) {
                keys_wait = true;   // later keys keep their place behind it
                ++at;
                continue;
            }
            --keys_held_;
        }
        Held held = *at;
        at = held_.erase(at);
        delivered = true;
        if (!apply(held, sink)) continue;
        // The key that let the buttons go comes in the same look.
        if (held.kind == Kind::let_go && at != held_.end() && !keys_wait && at->kind == Kind::key &&
            !sink.keyboard_full()) {
            sink.push_key(at->event.code);
            --keys_held_;
            held_.erase(at);
        }
        break;
    }
    return delivered;
}

bool TermDelivery::apply(const Held& held, TermInputSink& sink) {
    const TermEvent& event = held.event;
    switch (held.kind) {
        case Kind::key: sink.push_key(event.code); return false;
        case Kind::refused: sink.bell(); return false;
        case Kind::let_go: track_.known = false; return set_buttons(0, sink);
        case Kind::focus_in: focused_ = true; return false;
        case Kind::focus_out: focused_ = false; return set_buttons(0, sink);
        case Kind::mouse: break;
    }
    TermMouseReport report;
    report.column = event.column;
    report.row = event.row;
    report.buttons = event.buttons;
    int dx = 0, dy = 0;
    term_mouse_motion(track_, report, &dx, &dy);
    if (!focused_) dx = dy = 0;
    dy += event.wheel * term_mickeys_per_cell;
    if (dx || dy) sink.mouse_motion(dx, dy);
    return set_buttons(event.buttons, sink);
}

bool TermDelivery::set_buttons(uint16_t bits, TermInputSink& sink) {
    if (bits == buttons_) return false;
    buttons_ = bits;
    sink.mouse_buttons(bits);
    return true;
}
