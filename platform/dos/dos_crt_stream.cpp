// The DOS C runtime's streams: opening and closing, the indicators, and
// the buffer (64 KiB, straight on the host descriptor) changing between
// input and output. A stream opened "w" writes a new file beside the one it
// names, which takes that one's place only when the stream is closed with
// all its output written: a failed write never costs the old file.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/dos.h"
#include "platform/dos/dos_crt_buffers.h"
#include "platform/dos/dos_crt_internal.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/host_replace.h"
#include "platform/dos_crt.h"
#include "platform/host.h"

int dos_errno = 0;

namespace {

constexpr size_t stream_buffer = 64 * 1024;
// The host reads into and writes from the data as it stands, and the
// kernel copies to and from a cache line's start about three times faster
// than a byte off it: the pushed-back byte sits just before such a start.
constexpr size_t data_alignment = 64;
constexpr uint8_t ctrl_z = 0x1A;

// DOS's 20 streams of a process, the standard output apart.
constexpr int stream_count = 20;
DosFile streams[stream_count];
HostReplacement replacing[stream_count];   // of the stream of the same index, opened "w"
DosFile standard_output;
bool standard_ready = false;

void ready_standard_output() {
    if (standard_ready) return;
    static uint8_t pushback[1];
    standard_output = DosFile{};
    standard_output.buffer = pushback;
    standard_output.handle = 1;
    standard_output.fd = -1;
    standard_output.open = standard_output.text = standard_output.writable = true;
    standard_output.unbuffered = true;
    standard_output.newline_out = '\n';
    crt_idle_pointers(&standard_output);
    standard_ready = true;
}

bool is_stream(const DosFile* f) {
    if (f == &standard_output) return true;
    for (const DosFile& s : streams)
        if (&s == f) return true;
    return false;
}

bool parse_mode(const char* mode, char* kind, bool* plus, bool* text) {
    if (!mode || mode[0] == '\0' || !std::strchr("rwa", mode[0])) return false;
    *kind = mode[0];
    *plus = false;
    *text = true;
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == '+')
            *plus = true;
        else if (*m == 'b')
            *text = false;
        else if (*m == 't')
            *text = true;
        else
            return false;
    }
    return true;
}

int open_for(const char* name, char kind, bool plus, bool text, HostReplacement* replacement,
             uint16_t* handle) {
    if (kind == 'r') return dos_open(name, plus ? 2 : 0, handle);
    if (kind == 'w') return dos_create_replacing(name, replacement, handle);
    // Text appended looks at the file's last byte first.
    int rc = dos_open(name, plus || text ? 2 : 1, handle);
    return rc == dos_err_file_not_found ? dos_create(name, handle) : rc;
}

// Text to be appended goes before a Ctrl-Z that ends the file, or it could
// never be read back.
void drop_final_ctrl_z(int fd) {
    off_t size = lseek(fd, 0, SEEK_END);
    uint8_t last = 0;
    if (size > 0 && pread(fd, &last, 1, size - 1) == 1 && last == ctrl_z) {
        if (ftruncate(fd, size - 1) != 0) return;
    }
}

int errno_from_dos(int dos_error) {
    static const struct {
        int dos, crt;
    } table[] = {
        {dos_err_file_not_found, dos_enoent}, {dos_err_path_not_found, dos_enoent},
        {dos_err_too_many_open, dos_emfile},  {dos_err_invalid_handle, dos_ebadf},
        {dos_err_invalid_access, dos_einval},
    };
    for (const auto& e : table)
        if (e.dos == dos_error) return e.crt;
    return dos_eacces;
}

}   // namespace

void crt_idle_pointers(DosFile* f) {
    uint8_t* base = f->buffer ? crt_base(f) : nullptr;
    f->read_pos = f->read_end = base;
    f->raw_pos = f->raw_end = base;
    f->crlf_ahead = false;
    f->write_pos = f->write_end = base;
    f->writing = false;
}

bool crt_usable(const DosFile* f) { return f && is_stream(f) && f->open; }

// What the program drew before a long read or write is on the screen
// while it lasts.
static void show_screen_first() {
    if (PcHost* host = pc_host()) host->file_wait();
}

ssize_t crt_raw_read(DosFile* f, uint8_t* data, size_t count) {
    if (f->fd >= 0) {
        show_screen_first();
        for (;;) {
            ssize_t n = read(f->fd, data, count);
            if (n >= 0 || errno != EINTR) return n;
        }
    }
    uint16_t done = 0;
    uint16_t ask = count > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(count);
    if (dos_read(static_cast<uint16_t>(f->handle), data, ask, &done) != 0) return -1;
    return done;
}

bool crt_raw_write(DosFile* f, const uint8_t* data, size_t count) {
    if (f->fd >= 0) show_screen_first();
    while (count > 0) {
        if (f->fd >= 0) {
            ssize_t n = write(f->fd, data, count);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            count -= static_cast<size_t>(n);
            continue;
        }
        uint16_t ask = count > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(count), done = 0;
        if (dos_write(static_cast<uint16_t>(f->handle), data, ask, &done) != 0 || done != ask) return false;
        data += done;
        count -= done;
    }
    return true;
}

// Output in the buffer goes to the file; a failure sets the error
// indicator and the output is lost.
bool crt_flush_output(DosFile* f) {
    if (!f->writing) return true;
    uint8_t* base = crt_base(f);
    size_t n = static_cast<size_t>(f->write_pos - base);
    f->write_pos = base;
    // After a failed write no byte more reaches the file: what followed
    // the failure would stand after a gap.
    if (f->error) return false;
    if (n == 0) return true;
    if (f->append && f->fd >= 0) lseek(f->fd, 0, SEEK_END);
    if (!crt_raw_write(f, base, n)) {
        f->error = true;
        return false;
    }
    return true;
}

// Input not yet taken is given back to the file, so that the file's
// position is the stream's, counted in the file's own bytes.
void crt_give_back_input(DosFile* f) {
    if (f->writing || f->fd < 0) {
        f->held_cr = false;
        return;
    }
    // In text mode only the translated line's last "\n" can have been a CR
    // LF; the bytes not yet translated count as they are.
    off_t unread = f->read_end - f->read_pos;
    if (f->text)
        unread += (f->crlf_ahead && f->read_pos < f->read_end) + (f->raw_end - f->raw_pos) + f->held_cr;
    if (unread > 0) lseek(f->fd, -unread, SEEK_CUR);
    f->held_cr = false;
}

bool crt_start_writing(DosFile* f) {
    if (f->writing) return true;
    crt_give_back_input(f);
    crt_idle_pointers(f);
    f->writing = true;
    if (!f->unbuffered) f->write_end = crt_base(f) + f->capacity;
    return true;
}

namespace {

DosFile* free_stream() {
    for (DosFile& s : streams)
        if (!s.open) return &s;
    dos_errno = dos_emfile;
    return nullptr;
}

HostReplacement& replacement_of(DosFile* f) { return replacing[f - streams]; }

// The data, with room to look past its end (dos_buffer_slack) and nothing
// there but zeros or bytes read before.
uint8_t* new_stream_buffer() {
    constexpr size_t size = data_alignment + stream_buffer + dos_buffer_slack;
    void* block = ::operator new (size, std::align_val_t{data_alignment}, std::nothrow);
    if (block == nullptr) return nullptr;
    memset(block, 0, size);
    return static_cast<uint8_t*>(block) + data_alignment - 1;
}

void delete_stream_buffer(uint8_t* buffer) {
    ::operator delete (buffer + 1 - data_alignment, std::align_val_t{data_alignment});
}

// The stream `f` on the open handle: its buffer, translation and direction;
// nullptr (the handle closed) without memory.
DosFile* start_stream(DosFile* f, uint16_t handle, char kind, bool plus, bool text) {
    uint8_t* buffer = new_stream_buffer();
    if (!buffer) {
        dos_close(handle);
        host_replace_abandon(&replacement_of(f));
        dos_errno = dos_enomem;
        return nullptr;
    }
    *f = DosFile{};
    f->buffer = buffer;
    f->capacity = stream_buffer;
    f->handle = handle;
    f->fd = dos_host_fd(handle);
    f->open = true;
    f->text = text;
    f->newline_out = text ? '\n' : -1;
    f->readable = kind == 'r' || plus;
    f->writable = kind != 'r' || plus;
    f->append = kind == 'a';
    if (f->append && text && f->fd >= 0) drop_final_ctrl_z(f->fd);
    crt_idle_pointers(f);
    return f;
}

// Closes the stream; `keep`: its output is written and a file it replaces
// takes the new bytes, else neither.
int close_stream(DosFile* file, bool keep) {
    if (!crt_usable(file)) {
        dos_errno = dos_ebadf;
        return dos_eof;
    }
    bool ok = !keep || (crt_flush_output(file) && !file->error);
    if (dos_close(static_cast<uint16_t>(file->handle)) != 0) ok = false;
    if (file != &standard_output) {
        HostReplacement& replacement = replacement_of(file);
        if (keep && ok && host_replace_commit(&replacement) != 0) ok = false;
        host_replace_abandon(&replacement);
        delete_stream_buffer(file->buffer);
    }
    *file = DosFile{};
    return ok ? 0 : dos_eof;
}

}   // namespace

DosFile* dos_fopen(const char* name, const char* mode) {
    char kind;
    bool plus, text;
    if (!name || !parse_mode(mode, &kind, &plus, &text)) {
        dos_errno = dos_einval;
        return nullptr;
    }
    DosFile* f = free_stream();
    if (!f) return nullptr;
    uint16_t handle;
    int rc = open_for(name, kind, plus, text, &replacement_of(f), &handle);
    if (rc != 0) {
        dos_errno = errno_from_dos(rc);
        return nullptr;
    }
    return start_stream(f, handle, kind, plus, text);
}

DosFile* dos_fdopen(int fd, const char* mode) {
    char kind;
    bool plus, text;
    DosFile* f = nullptr;
    if (!parse_mode(mode, &kind, &plus, &text) || plus || kind == 'a') {
        dos_errno = dos_einval;
    } else {
        f = free_stream();
    }
    if (!f) {
        close(fd);
        return nullptr;
    }
    uint16_t handle;
    int rc = dos_adopt_host_fd(fd, kind == 'r' ? 0 : 1, &handle);
    if (rc != 0) {
        dos_errno = errno_from_dos(rc);
        return nullptr;
    }
    return start_stream(f, handle, kind, plus, text);
}

int dos_fclose(DosFile* file) { return close_stream(file, true); }

int dos_fclose_abandon(DosFile* file) { return close_stream(file, false); }

int dos_fflush(DosFile* file) {
    if (!file) {
        int rc = 0;
        for (DosFile& s : streams)
            if (s.open && dos_fflush(&s) != 0) rc = dos_eof;
        return rc;
    }
    if (!crt_usable(file)) return dos_eof;
    if (file->writing) return crt_flush_output(file) ? 0 : dos_eof;
    // Input not yet taken goes back to the file (a text ended by Ctrl-Z
    // stays ended).
    crt_give_back_input(file);
    crt_idle_pointers(file);
    return 0;
}

int dos_feof(const DosFile* file) { return file->eof ? 1 : 0; }
int dos_ferror(const DosFile* file) { return file->error ? 1 : 0; }

void dos_clearerr(DosFile* file) {
    file->eof = false;
    file->error = false;
}

int dos_fileno(const DosFile* file) { return file->handle; }

long dos_filelength(int handle) {
    int32_t length = handle < 0 || handle > 0xFFFF ? -1 : dos_file_length(static_cast<uint16_t>(handle));
    if (length < 0) dos_errno = dos_ebadf;
    return length;
}

int dos_fcloseall() {
    int closed = 0;
    bool failed = false;
    for (DosFile& s : streams)
        if (s.open) {
            if (dos_fclose(&s) != 0) failed = true;
            ++closed;
        }
    return failed ? dos_eof : closed;
}

DosFile* dos_stdout() {
    ready_standard_output();
    return &standard_output;
}

void dos_crt_abandon_all() {
    for (DosFile& s : streams)
        if (s.open) close_stream(&s, false);
}

void dos_crt_reset() {
    // A machine reset closes nothing well.
    dos_crt_abandon_all();
    standard_ready = false;
    ready_standard_output();
    dos_errno = 0;
}
