// Signal handlers may only do what is safe there: write the prepared bytes,
// set the saved terminal modes, and re-raise.
#include "platform/term/term_signals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Prepared before a handler can need it; a handler only reads it.
char restore_buffer[512];
size_t restore_length = 0;
termios saved_modes;
volatile sig_atomic_t armed = 0;
volatile sig_atomic_t resize_pending = 0;
int wake_pipe[2] = {-1, -1};
std::string restore_copy;

constexpr int leaving_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void restore_now() {
    if (!armed) return;
    armed = 0;
    size_t done = 0;
    while (done < restore_length) {
        ssize_t n = write(STDOUT_FILENO, restore_buffer + done, restore_length - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
}

void on_fatal(int number) {
    int saved_errno = errno;
    restore_now();
    errno = saved_errno;
    // Die of the same signal, so whoever started us sees why.
    signal(number, SIG_DFL);
    raise(number);
}

void on_resize(int) {
    int saved_errno = errno;
    resize_pending = 1;
    if (wake_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(wake_pipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved_errno;
}

void at_exit() { restore_now(); }
}  // namespace

int term_signals_install() {
    if (wake_pipe[0] >= 0) return wake_pipe[0];
    if (pipe(wake_pipe) == 0)
        for (int fd : wake_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_fatal;
    action.sa_flags = SA_NODEFER;   // the re-raise inside the handler is delivered at once
    for (int number : leaving_signals) {
        // A signal ignored from the start (nohup, a background job) stays so.
        struct sigaction before;
        if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(number, &action, nullptr);
    }
    for (int number : crash_signals) sigaction(number, &action, nullptr);
    action.sa_handler = on_resize;
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
    std::atexit(at_exit);
    return wake_pipe[0];
}

void term_signals_arm(const std::string& restore, const termios& saved) {
    armed = 0;
    restore_copy = restore;
    restore_length = restore.size() < sizeof restore_buffer ? restore.size() : sizeof restore_buffer;
    std::memcpy(restore_buffer, restore.data(), restore_length);
    saved_modes = saved;
    armed = 1;
}

void term_signals_disarm() { armed = 0; }

const std::string& term_signals_restore_bytes() { return restore_copy; }

bool term_signals_take_resize() {
    char drain[64];
    while (wake_pipe[0] >= 0 && read(wake_pipe[0], drain, sizeof drain) > 0) {
    }
    if (!resize_pending) return false;
    resize_pending = 0;
    return true;
}
