// A signal that ends mxconv ends the conversions under way with it: their
// new files are removed (the outputs they would replace keep their bytes),
// and the workers are ended and waited for, so that none goes on writing
// after the command is gone. Handlers only do what is safe there.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/host_replace.h"
#include "tools/mxconv/mxconv.h"

namespace {

constexpr int leaving_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The workers of this process; a plain table that a handler can read.
constexpr int most_workers = 1024;
pid_t workers[most_workers];
volatile sig_atomic_t worker_count = 0;

void on_leaving(int number) {
    host_replace_abandon_all();
    int count = worker_count;
    for (int i = 0; i < count; ++i) kill(workers[i], number);
    for (int i = 0; i < count; ++i)
        while (waitpid(workers[i], nullptr, 0) < 0 && errno == EINTR) {}
    // Die of the same signal, so whoever started us sees why.
    signal(number, SIG_DFL);
    raise(number);
}

}   // namespace

void mx_signals_install() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_leaving;
    action.sa_flags = SA_NODEFER;   // the re-raise inside the handler is delivered at once
    for (int number : leaving_signals) {
        // A signal ignored from the start (nohup, a background job) stays so.
        struct sigaction before;
        if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(number, &action, nullptr);
    }
}

void mx_signals_hold(bool held) {
    sigset_t set;
    sigemptyset(&set);
    for (int number : leaving_signals) sigaddset(&set, number);
    sigprocmask(held ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

void mx_signals_add_worker(pid_t pid) {
    if (worker_count < most_workers) {
        workers[worker_count] = pid;
        worker_count = worker_count + 1;
    }
}

void mx_signals_forget_workers() { worker_count = 0; }
