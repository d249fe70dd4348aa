// Signal handlers may only do what is safe there: write the prepared bytes,
// set the saved terminal modes, remove the new files of replacements not
// yet settled (the files they would replace keep their bytes), and re-raise.
#include "platform/term/term_signals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/dos/host_replace.h"

namespace {
// Prepared before a handler can need it; a handler only reads it.
char restore_buffer[512];
size_t restore_length = 0;
char resume_buffer[256];
size_t resume_length = 0;
termios saved_modes, running_modes;
volatile sig_atomic_t armed = 0;
volatile sig_atomic_t resize_pending = 0;
int wake_pipe[2] = {-1, -1};

constexpr int leaving_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void write_all(const char* bytes, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = write(STDOUT_FILENO, bytes + done, length - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

void restore_now() {
    if (!armed) return;
    armed = 0;
    write_all(restore_buffer, restore_length);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
}

void wake() {
    if (wake_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(wake_pipe[1], &byte, 1);
        (void)ignored;
    }
}

void on_stop(int) {
    int saved_errno = errno;
    bool was_armed = armed;
    restore_now();
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);   // stops here until SIGCONT
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_stop;
    action.sa_flags = SA_RESTART | SA_NODEFER;
    sigaction(SIGTSTP, &action, nullptr);
    if (was_armed) {
        tcsetattr(STDIN_FILENO, TCSANOW, &running_modes);
        write_all(resume_buffer, resume_length);
        armed = 1;
        resize_pending = 1;   // the terminal's contents are not ours any more
        wake();
    }
    errno = saved_errno;
}

void on_fatal(int number) {
    int saved_errno = errno;
    restore_now();
    host_replace_abandon_all();
    errno = saved_errno;
    // Die of the same signal, so whoever started us sees why.
    signal(number, SIG_DFL);
    raise(number);
}

void on_resize(int) {
    int saved_errno = errno;
    resize_pending = 1;
    wake();
    errno = saved_errno;
}

void at_exit() { restore_now(); }
}   // namespace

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
    struct sigaction before;
    if (sigaction(SIGTSTP, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
        action.sa_handler = on_stop;
        action.sa_flags = SA_RESTART | SA_NODEFER;
        sigaction(SIGTSTP, &action, nullptr);
    }
    std::atexit(at_exit);
    return wake_pipe[0];
}

void term_signals_arm(const std::string& restore, const std::string& resume, const termios& saved,
                      const termios& running) {
    armed = 0;
    restore_length = restore.size() < sizeof restore_buffer ? restore.size() : sizeof restore_buffer;
    std::memcpy(restore_buffer, restore.data(), restore_length);
    resume_length = resume.size() < sizeof resume_buffer ? resume.size() : sizeof resume_buffer;
    std::memcpy(resume_buffer, resume.data(), resume_length);
    saved_modes = saved;
    running_modes = running;
    armed = 1;
}

void term_signals_disarm() { armed = 0; }

bool term_signals_take_resize() {
    char drain[64];
    while (wake_pipe[0] >= 0 && read(wake_pipe[0], drain, sizeof drain) > 0) {}
    if (!resize_pending) return false;
    resize_pending = 0;
    return true;
}
