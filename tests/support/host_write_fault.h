// A failing write on one host descriptor, for tests of what a stream does
// after a write error. Test programs are linked with -Wl,--wrap=write, so
// the program's own write() calls pass through here; with no fault set
// they go straight to the host.
#pragma once
#include <cstddef>

// Once `good` more bytes have reached `fd`, its next `failures` writes fail
// with `error` (a write across the point puts the bytes before it and
// gives that short count); later writes go through again, as after a
// passing fault of the disk.
// `fd` host_write_any_file: every descriptor but the standard three.
constexpr int host_write_any_file = -2;
void host_write_fault(int fd, size_t good, int error, int failures = 1);
void host_write_fault_clear();
// Writes that failed since the fault was set.
int host_write_failures();

// The fault for as long as the object lives (cleared also when a test fails).
struct HostWriteFault {
    HostWriteFault(int fd, size_t good, int error, int failures = 1) {
        host_write_fault(fd, good, error, failures);
    }
    ~HostWriteFault() { host_write_fault_clear(); }
    HostWriteFault(const HostWriteFault&) = delete;
    HostWriteFault& operator=(const HostWriteFault&) = delete;
};
