// The host's read and write as the streams call them, for targets linked
// with -Wl,--wrap=read,--wrap=write: on the one input and the one output
// being watched, each call can be cut short to a few bytes or made to fail
// with EIO at a chosen call, and every byte that reaches the output is
// kept. Every other descriptor goes straight to the host.
#pragma once
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" ssize_t __real_read(int fd, void* data, size_t count);
extern "C" ssize_t __real_write(int fd, const void* data, size_t count);

namespace fuzz {

struct IoFaults {
    int input = -1, output = -1;   // the descriptors watched
    size_t read_most = 0;          // bytes a read gives at most (0: as asked)
    size_t write_most = 0;         // bytes a write takes at most (0: as given)
    long fail_read = -1;           // the call (from 0) that fails, or none
    long fail_write = -1;
    long reads = 0, writes = 0;     // calls so far
    std::vector<uint8_t> written;   // what reached the output
};
inline IoFaults io;

// A fresh plan for these two descriptors.
inline void watch(int input, int output, size_t read_most, size_t write_most, long fail_read = -1,
                  long fail_write = -1) {
    io = IoFaults{};
    io.input = input;
    io.output = output;
    io.read_most = read_most;
    io.write_most = write_most;
    io.fail_read = fail_read;
    io.fail_write = fail_write;
}

inline void unwatch() { io.input = io.output = -1; }

}   // namespace fuzz

extern "C" ssize_t __wrap_read(int fd, void* data, size_t count) {
    using fuzz::io;
    if (fd < 0 || fd != io.input) return __real_read(fd, data, count);
    if (io.reads++ == io.fail_read) {
        errno = EIO;
        return -1;
    }
    if (io.read_most != 0 && count > io.read_most) count = io.read_most;
    return __real_read(fd, data, count);
}

extern "C" ssize_t __wrap_write(int fd, const void* data, size_t count) {
    using fuzz::io;
    if (fd < 0 || fd != io.output) return __real_write(fd, data, count);
    if (io.writes++ == io.fail_write) {
        errno = EIO;
        return -1;
    }
    if (io.write_most != 0 && count > io.write_most) count = io.write_most;
    ssize_t n = __real_write(fd, data, count);
    if (n > 0)
        io.written.insert(io.written.end(), static_cast<const uint8_t*>(data),
                          static_cast<const uint8_t*>(data) + n);
    return n;
}
