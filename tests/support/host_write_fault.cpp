// The wrapped write(): the fault of host_write_fault.h, else the host's.
#include "tests/support/host_write_fault.h"

#include <unistd.h>

#include <cerrno>

// Keeps one armed fault in file-level counters that __wrap_write consults: it spends the byte
// allowance through __real_write first, then the count of failures, and after that passes calls
// straight on.
extern "C" ssize_t __real_write(int fd, const void* data, size_t count);

namespace {
int fault_fd = -1;
size_t good_left = 0;
int error_code = 0, failures_left = 0, failed = 0;
}   // namespace

void host_write_fault(int fd, size_t good, int error, int failures) {
    fault_fd = fd;
    good_left = good;
    error_code = error;
    failures_left = failures;
    failed = 0;
}

void host_write_fault_clear() { fault_fd = -1; }

int host_write_failures() { return failed; }

extern "C" ssize_t __wrap_write(int fd, const void* data, size_t count) {
    bool faulty = fd == fault_fd || (fault_fd == host_write_any_file && fd > 2);
    // A zero-length write goes to the host and uses up no failure.
    if (!faulty || failures_left == 0 || count == 0) return __real_write(fd, data, count);
    if (good_left > 0) {
        size_t n = count < good_left ? count : good_left;
        ssize_t put = __real_write(fd, data, n);
        // Only bytes the host took are deducted: with 10 good bytes, two writes of 6 put 6 and 4,
        // and the third fails.
        if (put > 0) good_left -= static_cast<size_t>(put);
        return put;
    }
    --failures_left;
    ++failed;
    errno = error_code;
    return -1;
}
