// DOS file handles on the Linux file system: handles 0 to 4 are the
// standard devices, the others host descriptors. The read-only attribute is
// enforced here, for root too, since Linux lets root write any file. Only
// regular files are opened: a pipe, a device or a socket could block the
// program for good or never end, so each open is made without waiting and
// what it opened is looked at before it is used.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "platform/dos.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/host_replace.h"
#include "platform/pc/pc_internal.h"

namespace {

enum class Device : uint8_t { closed, console, aux, printer, file };

struct Handle {
    Device device = Device::closed;
    uint8_t access = 0;   // 0 read, 1 write, 2 both
    int fd = -1;
};

// DOS's default of 20 handles for a process.
constexpr int handle_count = 20;
Handle handles[handle_count];

// The console reads a whole line, as DOS's cooked input does: echoed,
// Backspace takes a character back, Enter ends it with CR LF.
constexpr int line_size = 128;
uint8_t line[line_size];
int line_length = 0, line_taken = 0;

void standard_devices() {
    static const Device standard[5] = {Device::console, Device::console, Device::console, Device::aux,
                                       Device::printer};
    for (int h = 0; h < 5; ++h) handles[h] = Handle{standard[h], 2, -1};
}

bool standard_ready = false;

Handle* handle_of(uint16_t handle) {
    if (!standard_ready) {
        standard_devices();
        standard_ready = true;
    }
    if (handle >= handle_count || handles[handle].device == Device::closed) return nullptr;
    return &handles[handle];
}

int free_handle() {
    handle_of(0);
    for (int h = 0; h < handle_count; ++h)
        if (handles[h].device == Device::closed) return h;
    return -1;
}

void console_echo(const char* text) {
    while (*text) dos_console_out(static_cast<uint8_t>(*text++));
}

void console_read_line() {
    line_length = line_taken = 0;
    for (;;) {
        uint8_t c = dos_console_input();
        if (c == 0) {   // an extended key: its scan code follows
            dos_console_input();
            continue;
        }
        if (c == '\r') break;
        if (c == '\b') {
            if (line_length > 0) {
                --line_length;
                console_echo("\b \b");
            }
            continue;
        }
        if (line_length < line_size - 2) {
            line[line_length++] = c;
            dos_console_out(c);
        }
    }
    console_echo("\r\n");
    line[line_length++] = '\r';
    line[line_length++] = '\n';
}

int console_read(uint8_t* out, uint16_t count) {
    if (count == 0) return 0;
    if (line_taken >= line_length) console_read_line();
    int n = line_length - line_taken < count ? line_length - line_taken : count;
    std::memcpy(out, line + line_taken, static_cast<size_t>(n));
    line_taken += n;
    return n;
}

int install(int fd, uint8_t access, uint16_t* handle) {
    int h = free_handle();
    if (h < 0) {
        close(fd);
        return dos_err_too_many_open;
    }
    handles[h] = Handle{Device::file, access, fd};
    *handle = static_cast<uint16_t>(h);
    return dos_err_none;
}

constexpr int host_access[3] = {O_RDONLY, O_WRONLY, O_RDWR};
// Never waits in the open itself (a pipe with no writer, say).
constexpr int open_flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// What an open gave, looked at before it is used: a regular file, and one
// that may be written when it is to be; its reads and writes then wait as
// a file's do. dos_err_none, or the open is undone.
int take_opened(int fd, uint8_t access) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (access != 0 && dos_mode_readonly(st)) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        return dos_err_access_denied;
    }
    return dos_err_none;
}

// The checks of create (3Ch) on the resolved name.
int create_refusal(const DosResolved& r) {
    if (r.missing == dos_err_path_not_found) return dos_err_path_not_found;
    if (r.missing == 0) {
        // An existing file is emptied, unless it may not be written or is
        // no file at all.
        if (r.found_stat && S_ISDIR(r.st.st_mode)) return dos_err_access_denied;
        if (r.name.empty()) return dos_err_path_not_found;
        if (r.found_stat && (!S_ISREG(r.st.st_mode) || dos_mode_readonly(r.st))) return dos_err_access_denied;
    } else if (dos_name_forbidden(r.name)) {
        return dos_err_path_not_found;   // DOS cannot parse such a name
    }
    return dos_err_none;
}

}   // namespace

int dos_open(const char* path, uint8_t access, uint16_t* handle) {
    if (access > 2) return dos_err_invalid_access;
    if (!*path) return dos_err_path_not_found;
    DosResolved r = dos_resolve(path);
    if (r.missing) return r.missing;
    if (r.found_stat && !S_ISREG(r.st.st_mode))
        return dos_err_access_denied;   // a directory, a pipe, a device
    if (r.name.empty()) return dos_err_path_not_found;
    if (access != 0 && r.found_stat && dos_mode_readonly(r.st)) return dos_err_access_denied;
    int fd = open(r.host.c_str(), host_access[access] | open_flags);
    if (fd < 0) return dos_error_from_host(errno);
    // What was opened decides, should the name have changed since.
    int rc = take_opened(fd, access);
    return rc != dos_err_none ? rc : install(fd, access, handle);
}

int dos_create(const char* path, uint16_t* handle) {
    if (!*path) return dos_err_path_not_found;
    DosResolved r = dos_resolve(path);
    if (int rc = create_refusal(r)) return rc;
    int fd = open(r.host.c_str(), O_RDWR | O_CREAT | O_TRUNC | open_flags, 0666);
    if (fd < 0) return dos_error_from_host(errno);
    int rc = take_opened(fd, 2);
    return rc != dos_err_none ? rc : install(fd, 2, handle);
}

int dos_create_replacing(const char* path, HostReplacement* replacement, uint16_t* handle) {
    if (!*path) return dos_err_path_not_found;
    DosResolved r = dos_resolve(path);
    if (int rc = create_refusal(r)) return rc;
    int fd = host_replace_begin(r.host.c_str(), O_RDWR | open_flags, replacement);
    if (fd < 0) return dos_error_from_host(errno);
    int rc = take_opened(fd, 2);
    if (rc == dos_err_none) rc = install(fd, 2, handle);
    if (rc != dos_err_none) host_replace_abandon(replacement);
    return rc;
}

int dos_close(uint16_t handle) {
    Handle* h = handle_of(handle);
    if (!h) return dos_err_invalid_handle;
    int fd = h->fd;
    *h = Handle{};
    if (fd >= 0 && close(fd) != 0 && errno != EINTR) return dos_error_from_host(errno);
    return dos_err_none;
}

int dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    Handle* h = handle_of(handle);
    if (!h) return dos_err_invalid_handle;
    if (h->access == 1) return dos_err_access_denied;
    switch (h->device) {
        case Device::console:
            *done = static_cast<uint16_t>(console_read(static_cast<uint8_t*>(buffer), count));
            return dos_err_none;
        case Device::file: break;
        default:   // nothing is attached to AUX and PRN
            return dos_err_none;
    }
    size_t total = 0;
    while (total < count) {
        ssize_t n = read(h->fd, static_cast<uint8_t*>(buffer) + total, count - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (total > 0) break;
            return errno == EIO ? dos_err_read_fault : dos_error_from_host(errno);
        }
        if (n == 0) break;
        total += static_cast<size_t>(n);
    }
    *done = static_cast<uint16_t>(total);
    return dos_err_none;
}

int dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    Handle* h = handle_of(handle);
    if (!h) return dos_err_invalid_handle;
    if (h->access == 0) return dos_err_access_denied;
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    switch (h->device) {
        case Device::console:
            for (uint16_t i = 0; i < count; ++i) dos_console_out(bytes[i]);
            *done = count;
            return dos_err_none;
        case Device::file: break;
        default: *done = count; return dos_err_none;
    }
    if (count == 0) {
        // DOS: a write of nothing sets the file's end at the file pointer.
        off_t at = lseek(h->fd, 0, SEEK_CUR);
        if (at < 0 || ftruncate(h->fd, at) != 0) return dos_error_from_host(errno);
        return dos_err_none;
    }
    size_t total = 0;
    while (total < count) {
        ssize_t n = write(h->fd, bytes + total, count - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // A full disk is a short count without an error, as DOS gives it.
            if (total > 0 || errno == ENOSPC || errno == EFBIG) break;
            return errno == EIO ? dos_err_write_fault : dos_error_from_host(errno);
        }
        total += static_cast<size_t>(n);
    }
    *done = static_cast<uint16_t>(total);
    return dos_err_none;
}

int dos_seek(uint16_t handle, uint32_t offset) {
    Handle* h = handle_of(handle);
    if (!h) return dos_err_invalid_handle;
    if (h->device != Device::file) return dos_err_none;
    if (lseek(h->fd, static_cast<off_t>(offset), SEEK_SET) < 0) return dos_error_from_host(errno);
    return dos_err_none;
}

int32_t dos_file_length(uint16_t handle) {
    Handle* h = handle_of(handle);
    // Only a file has a length: a device or a pipe has none to give.
    if (!h || h->device != Device::file) return -1;
    struct stat st;
    if (fstat(h->fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT32_MAX) return -1;
    return static_cast<int32_t>(st.st_size);
}

int dos_adopt_host_fd(int fd, uint8_t access, uint16_t* handle) {
    if (access > 2) {
        close(fd);
        return dos_err_invalid_access;
    }
    return install(fd, access, handle);
}

int dos_host_fd(uint16_t handle) {
    Handle* h = handle_of(handle);
    return h && h->device == Device::file ? h->fd : -1;
}

void dos_files_reset() {
    dos_crt_reset();
    dos_find_reset();
    for (Handle& h : handles) {
        if (h.device == Device::file) close(h.fd);
        h = Handle{};
    }
    standard_devices();
    standard_ready = true;
    line_length = line_taken = 0;
}
