// The emulated PC on a real terminal: its clock is the monotonic clock, its
// idle a poll() on the terminal's input, its screen presented at each idle.
#include "platform/term/term_host.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/cp437.h"
#include "platform/hardware.h"
#include "platform/mousedrv.h"
#include "platform/term/term_delivery.h"
#include "platform/term/term_display.h"
#include "platform/term/term_glyphs.h"
#include "platform/term/term_keys.h"
#include "platform/term/term_mouse.h"
#include "platform/term/term_signals.h"
#include "platform/term/term_terminfo.h"

namespace {
constexpr int rows = 25, columns = 80;
// A lone ESC is the Escape key once nothing has followed it for this long.
constexpr uint64_t escape_ns = 25'000'000;
// The speaker rings the bell once per alert: when it comes on after being
// off at least this long.
constexpr uint64_t alert_gap_ns = 500'000'000;

void write_out(const void* bytes, size_t length) {
    const char* p = static_cast<const char*>(bytes);
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, p, length);
        if (n <= 0) return;
        p += n;
        length -= static_cast<size_t>(n);
    }
}

uint64_t monotonic_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(t.tv_nsec);
}

// The BIOS time of day at start: ticks since local midnight (1,193,182 /
// 65,536 a second), below the day's 1800B0h ticks.
uint32_t ticks_since_midnight() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    tm local;
    time_t seconds = t.tv_sec;
    localtime_r(&seconds, &local);
    uint64_t ms = static_cast<uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 +
                  static_cast<uint64_t>(t.tv_nsec / 1'000'000);
    uint64_t ticks = ms * pc_timer_hz / 65536 / 1000;
    return static_cast<uint32_t>(ticks < 0x1800B0 ? ticks : 0x1800AF);
}

class TermHost final : public PcHost, private TermInputSink {
public:
    TermHost(bool colour, TermMouseMode mouse, bool under_screen)
        : colour_(colour), mouse_(mouse), start_ns_(monotonic_ns()) {
        wake_fd_ = term_signals_install();
        decoder_.set_alt_by_escape(!under_screen);
    }

    uint64_t now() override { return cycles_at(monotonic_ns()); }

    void wait(uint64_t deadline, bool waiting_for_input) override {
        if (display_.started()) present();
        // Input held back for the program to see: once it has looked
        // again, the next of it may come.
        if (delivery_.holding() && waiting_for_input && delivery_.deliver(*this)) return;
        for (;;) {
            uint64_t now_ns = monotonic_ns(), deadline_ns = ns_at(deadline);
            uint64_t until = escape_at_ns_ && escape_at_ns_ < deadline_ns ? escape_at_ns_ : deadline_ns;
            int timeout_ms = until > now_ns ? static_cast<int>((until - now_ns + 999'999) / 1'000'000) : 0;

            // Before the screen is in use the terminal is still the shell's:
            // its input is left alone.
            pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            int count = display_.started() ? 2 : 1;
            int ready = poll(fds, static_cast<nfds_t>(count), timeout_ms);
            if (ready < 0 && errno != EINTR) return;
            if (term_signals_take_resize() && display_.started()) {
                display_.resized();
                present();
            }
            // Bytes that came are read before an ESC counts as alone: the
            // rest of its sequence may have waited while the program was busy.
            if (ready > 0 && count == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && read_input())
                return;
            if (escape_at_ns_ && monotonic_ns() >= escape_at_ns_) {
                escape_at_ns_ = 0;
                std::vector<TermEvent> events;
                decoder_.timeout(events);
                if (take(events)) return;
            }
            if (monotonic_ns() >= deadline_ns) return;
        }
    }

    void screen_used() override {
        if (display_.started()) return;
        std::string error;
        if (!display_.start(colour_, mouse_, &error)) {
            std::fprintf(stderr, "mx2asc: %s\n", error.c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }
        term_add_terminfo_keys(decoder_);
    }

    // The start-up messages go to the shell's terminal as they are; once
    // the screen is in use the machine writes to video memory.
    bool console_passthrough(uint8_t c) override {
        if (display_.started()) return false;
        std::fflush(stdout);
        write_out(&c, 1);
        return true;
    }

    void file_wait() override {
        if (display_.started()) present();
    }

    void bell() override {
        if (display_.started())
            display_.bell();
        else
            write_out("\a", 1);
    }

    void speaker(bool on, uint16_t) override {
        uint64_t t = monotonic_ns();
        if (on && !speaker_on_ && (!speaker_used_ || t - speaker_off_ns_ >= alert_gap_ns)) bell();
        if (!on && speaker_on_) speaker_off_ns_ = t;
        speaker_used_ = speaker_used_ || on;
        speaker_on_ = on;
    }

    [[noreturn]] void exit_program(int status) override {
        finish();
        std::exit(status);
    }

    // The terminal back as the shell had it, and the PC's last screen
    // printed there (the normal screen does not keep what the program
    // showed) down to the cursor: a message the program left stays
    // readable, with the line ends it wrote.
    void finish() {
        if (!display_.started()) return;
        std::string last = last_screen_text();
        display_.stop();
        std::fflush(stdout);
        write_out(last.data(), last.size());
    }

private:
    uint64_t cycles_at(uint64_t ns) const {
        uint64_t elapsed = ns - start_ns_;
        return elapsed / 1'000'000'000u * pc_timer_hz +
               elapsed % 1'000'000'000u * pc_timer_hz / 1'000'000'000u;
    }
    uint64_t ns_at(uint64_t cycles) const {
        return start_ns_ + cycles / pc_timer_hz * 1'000'000'000u +
               (cycles % pc_timer_hz * 1'000'000'000u + pc_timer_hz - 1) / pc_timer_hz;
    }

    const uint8_t* video() const { return pc_adapter_memory(); }

    void present() {
        display_.present(video(), bios_cursor_shape(), bios_cursor_row(), bios_cursor_column());
    }

    // True when input arrived (a key, a mouse report, a focus change).
    bool read_input() {
        char buffer[4096];
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            // The terminal has gone: leave as on a hangup, even when
            // hangups are ignored (there is no more input to wait for).
            raise(SIGHUP);
            finish();
            std::exit(1);
        }
        if (n < 0) return false;
        std::vector<TermEvent> events;
        decoder_.feed(std::string_view(buffer, static_cast<size_t>(n)), events);
        escape_at_ns_ = decoder_.pending() ? monotonic_ns() + escape_ns : 0;
        return take(events);
    }

    bool take(const std::vector<TermEvent>& events) {
        for (const TermEvent& event : events) delivery_.take(event, *this);
        return delivery_.deliver(*this);
    }

    // Where the delivery puts the input: the machine's keyboard and mouse.
    bool keyboard_full() override { return bios_keyboard_full(); }
    void push_key(uint16_t code) override { bios_push_key(code); }
    void mouse_motion(int dx, int dy) override {
        if (pc_config().mouse) mousedrv_motion(dx, dy);
    }
    void mouse_buttons(uint16_t bits) override {
        if (pc_config().mouse) mousedrv_buttons(bits);
    }

    std::string last_screen_text() const {
        const uint8_t* cells = video();
        std::string text, pending_rows;
        for (int row = 0; row < rows; ++row) {
            std::string line;
            size_t used = 0;
            for (int column = 0; column < columns; ++column) {
                uint8_t c = cells[(row * columns + column) * 2];
                char utf8[4];
                if (display_.utf8())
                    line.append(utf8, static_cast<size_t>(cp437_utf8(c, utf8)));
                else
                    line += term_narrow_glyph(c).ascii;
                if (c != 0x00 && c != 0x20 && c != 0xFF) used = line.size();
            }
            line.resize(used);
            pending_rows += line + "\n";
            // Blank rows count up to the cursor's: a message's last line
            // ends stay, and the shell goes on where the cursor was.
            if (used || (!text.empty() && row < bios_cursor_row())) {
                text += pending_rows;
                pending_rows.clear();
            }
        }
        return text;
    }

    TermDisplay display_;
    TermDecoder decoder_;
    TermDelivery delivery_;
    bool colour_;
    TermMouseMode mouse_;
    uint64_t start_ns_;
    int wake_fd_ = -1;
    uint64_t escape_at_ns_ = 0;
    bool speaker_on_ = false, speaker_used_ = false;
    uint64_t speaker_off_ns_ = 0;
};

// The terminal's own locale: in one that is not UTF-8 the screen is drawn
// with the terminal's line drawing and ASCII (TermDisplay::utf8).
void use_locale() { std::setlocale(LC_ALL, ""); }
}   // namespace

int term_run(int (*entry)(), const PcConfig& config) {
    use_locale();
    PcConfig run = config;
    bool colour = term_has_colours();
    if (!colour) run.adapter = PcAdapter::monochrome;
    if (run.start_ticks == 0) run.start_ticks = ticks_since_midnight();
    const char *sty = std::getenv("STY"), *term = std::getenv("TERM"), *tmux = std::getenv("TMUX");
    TermMouseMode mouse = term_mouse_mode(std::getenv("MX2ASC_MOUSE"), sty, term, tmux);
    if (mouse == TermMouseMode::off) run.mouse = false;   // the keyboard alone, as with no driver
    TermHost host(colour && run.adapter != PcAdapter::monochrome, mouse, term_under_screen(sty, term, tmux));
    pc_reset(run, &host);
    int status = entry();
    host.finish();
    pc_reset(run, nullptr);   // the machine no longer points at this host
    return status;
}
