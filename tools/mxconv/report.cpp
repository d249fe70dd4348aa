// mxconv's messages, each written at once, and the progress line drawn
// in place on a terminal and taken away before any message.
#include "tools/mxconv/report.h"

#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

namespace {

// Standard error until mx_report_to names another; a negative value drops the messages.
int message_fd = 2;

// One line for the whole process. fd decides whether a line may be drawn at all, shown whether one
// stands on the terminal now and must be erased before other text.
struct Progress {
    int fd = -1;   // the terminal, -1 for no line
    uint64_t total = 0, done = 0;
    double start = 0, drawn_at = 0;
    bool shown = false;
};
Progress progress;

// The monotonic clock, so that setting the system time cannot upset the rate or the pause between
// redraws.
double seconds_now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void write_all(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, text, length);
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

// "4.2 MB" and the like.
void put_size(char* out, size_t size, double bytes) {
    static const char* const units[] = {"B", "kB", "MB", "GB", "TB"};
    int unit = 0;
    // Steps of 1000, not 1024: 4200000 is divided twice and gives "4.2 MB". It stops at TB,
    // however large the number.
    while (bytes >= 1000 && unit < 4) {
        bytes /= 1000;
        ++unit;
    }
    snprintf(out, size, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
}

void draw(double now) {
    double elapsed = now - progress.start;
    double rate = elapsed > 0 ? static_cast<double>(progress.done) / elapsed : 0;
    char done[16], total[16], speed[16], line[160];
    put_size(done, sizeof done, static_cast<double>(progress.done));
    put_size(total, sizeof total, static_cast<double>(progress.total));
    put_size(speed, sizeof speed, rate);
    // The counts are unsigned: without the comparison, a done beyond total would wrap to a huge
    // remainder.
    uint64_t left_bytes = progress.total > progress.done ? progress.total - progress.done : 0;
    // Rounded to the nearest second: 10 MB left at 4 MB/s is 2.5 s, shown as 0:03.
    long left = rate > 0 ? static_cast<long>(static_cast<double>(left_bytes) / rate + 0.5) : 0;
    int n = snprintf(line, sizeof line, "\rmxconv: %s of %s, %s/s, %ld:%02ld left", done, total, speed,
                     left / 60, left % 60);
    // Never wider than the terminal: a wrapped line could not be redrawn.
    winsize ws{};
    // n also counts the leading \r, which takes no column, so on 80 columns 79 characters are
    // shown.
    if (ioctl(progress.fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1 && n > ws.ws_col) n = ws.ws_col;
    // Leaves room for the three bytes of the erase sequence and the final zero. The sequence
    // clears what a longer line before this one left behind.
    if (n > static_cast<int>(sizeof line) - 4) n = static_cast<int>(sizeof line) - 4;
    n += snprintf(line + n, sizeof line - static_cast<size_t>(n), "\033[K");
    write_all(progress.fd, line, static_cast<size_t>(n));
    progress.shown = true;
    progress.drawn_at = now;
}

}   // namespace

void mx_report_to(int fd) { message_fd = fd; }

void mx_say(const char* format, ...) {
    if (message_fd < 0) return;
    mx_progress_clear();
    char text[4096] = "mxconv: ";
    size_t at = 8;
    va_list args;
    va_start(args, format);
    // One byte is held back for the newline. A longer message is cut, and at then ends at 4094, so
    // the newline still fits.
    int n = vsnprintf(text + at, sizeof text - at - 1, format, args);
    va_end(args);
    if (n < 0) return;
    at += static_cast<size_t>(n) < sizeof text - at - 1 ? static_cast<size_t>(n) : sizeof text - at - 2;
    text[at++] = '\n';
    write_all(message_fd, text, at);
}

void mx_progress_start(int fd, bool shown, uint64_t total) {
    progress = Progress{};
    progress.fd = shown && total > 0 && fd >= 0 && isatty(fd) ? fd : -1;
    progress.total = total;
    progress.start = seconds_now();
}

bool mx_progress_shown() { return progress.fd >= 0; }

void mx_progress_update(uint64_t done) {
    if (progress.fd < 0) return;
    progress.done = done;
    double now = seconds_now();
    // Work that ends within a second never shows a line.
    if (now - progress.start >= 1.0 && now - progress.drawn_at >= 0.2) draw(now);
}

// May be called at any time, as it does nothing when no line stands. fd is kept, so a later update
// can draw the line again.
void mx_progress_clear() {
    if (!progress.shown) return;
    write_all(progress.fd, "\r\033[K", 4);
    progress.shown = false;
}
