// The DOS C runtime's streams: large buffers straight on the host
// descriptor, text mode translated a buffer at a time, so that the inline
// getc and putc of dos_crt.h cost a compare and a copy per byte.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/dos_crt.h"
#include "platform/dos_path.h"

// Gives DOS programs buffered streams over host descriptors, or over DOS handle services when a
// stream has no descriptor. One buffer per stream serves input and output in turn: while one side
// is active, the other's pointers are empty, so the inline functions of dos_crt.h fall through to
// dos_fill or dos_put_slow, which switch direction. Reads pass through refill, which translates
// text in place; buffered writes gather until flush_output hands them to raw_write. Streams live
// in a fixed table plus one standard output, and a pointer is checked against these before most
// operations use it.
int dos_errno = 0;

namespace {

constexpr size_t stream_buffer = 64 * 1024;
constexpr uint8_t ctrl_z = 0x1A;

// DOS's 20 streams of a process, the standard output apart.
constexpr int stream_count = 20;
DosFile streams[stream_count];
DosFile standard_output;
bool standard_ready = false;

// Byte 0 of the allocation is kept for dos_ungetc, so data starts at index 1 and one character can
// go back even before anything was read.
uint8_t* base_of(DosFile* f) { return f->buffer + 1; }

// Makes both directions empty, so the next inline get or put takes the slow path, where the
// direction is settled. Unread input and unflushed output are forgotten; callers give back or
// flush first.
void idle_pointers(DosFile* f) {
    uint8_t* base = f->buffer ? base_of(f) : nullptr;
    f->read_pos = f->read_end = base;
    f->write_pos = f->write_end = base;
    f->writing = false;
}

// Builds the console stream once. Its buffer is only the push-back byte and its capacity is 0, so
// it must stay unbuffered; each byte goes straight to DOS handle 1. Closing it leaves
// standard_ready set, so dos_stdout does not reopen it; dos_crt_reset does.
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
    idle_pointers(&standard_output);
    standard_ready = true;
}

// Compares addresses only and never reads through f, so usable can turn down a foreign pointer
// before looking at its open flag.
bool is_stream(const DosFile* f) {
    if (f == &standard_output) return true;
    for (const DosFile& s : streams)
        if (&s == f) return true;
    return false;
}

bool usable(const DosFile* f) { return f && is_stream(f) && f->open; }

// Errors not in the table come out as "access denied".
int errno_from_dos(int dos_error) {
    static const struct { int dos, crt; } table[] = {
        {dos_err_file_not_found, DOS_ENOENT}, {dos_err_path_not_found, DOS_ENOENT},
        {dos_err_too_many_open, DOS_EMFILE}, {dos_err_invalid_handle, DOS_EBADF},
        {dos_err_invalid_access, DOS_EINVAL},
    };
    for (const auto& e : table)
        if (e.dos == dos_error) return e.crt;
    return DOS_EACCES;
}

// Host descriptor for files, DOS handle services for the devices.
ssize_t raw_read(DosFile* f, uint8_t* data, size_t count) {
    if (f->fd >= 0) {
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

// Loops until everything is written, since the host may take only part at a time. For a device,
// 70,000 bytes go out as 65,535 and then 4,465, and a short write counts as failure.
bool raw_write(DosFile* f, const uint8_t* data, size_t count) {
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
        if (dos_write(static_cast<uint16_t>(f->handle), data, ask, &done) != 0 || done != ask)
            return false;
        data += done;
        count -= done;
    }
    return true;
}

// Output in the buffer goes to the file; a failure sets the error
// indicator and the output is lost.
bool flush_output(DosFile* f) {
    if (!f->writing) return true;
    uint8_t* base = base_of(f);
    size_t n = static_cast<size_t>(f->write_pos - base);
    // Rewound before the write, so a failed flush leaves an empty buffer and the same bytes are
    // not sent again later.
    f->write_pos = base;
    if (n == 0) return true;
    // Reads on an "a+" stream move the file position, so each flush seeks to the end again.
    if (f->append && f->fd >= 0) lseek(f->fd, 0, SEEK_END);
    if (!raw_write(f, base, n)) {
        f->error = true;
        return false;
    }
    return true;
}

// Input not yet taken is given back to the file, so that the file's
// position is the stream's. In text mode each line end counts as the CR LF
// it came from.
void give_back_input(DosFile* f) {
    // There is nothing to give back while writing, and a device cannot be wound back: both callers
    // run idle_pointers next, which drops its unread input.
    if (f->writing || f->fd < 0) {
        f->held_cr = false;
        return;
    }
    off_t unread = f->read_end - f->read_pos;
    if (f->text) {
        for (const uint8_t* p = f->read_pos; p < f->read_end; ++p) unread += *p == '\n';
        // A held CR was read from the file but is not in the buffer, so it counts as one more
        // unread byte.
        unread += f->held_cr;
    }
    if (unread > 0) lseek(f->fd, -unread, SEEK_CUR);
    f->held_cr = false;
}

// Switches the stream to output. Input must be given back before idle_pointers discards the read
// pointers that measure it. An unbuffered stream keeps write_end at write_pos, so every put stays
// on the slow path.
bool start_writing(DosFile* f) {
    if (f->writing) return true;
    give_back_input(f);
    idle_pointers(f);
    f->writing = true;
    if (!f->unbuffered) f->write_end = base_of(f) + f->capacity;
    return true;
}

// CR LF becomes "\n" and a Ctrl-Z ends the text; a CR at the end of the
// bytes is held back until the next byte shows what it is.
size_t translate_text(DosFile* f, uint8_t* data, size_t count) {
    if (uint8_t* z = static_cast<uint8_t*>(std::memchr(data, ctrl_z, count))) {
        count = static_cast<size_t>(z - data);
        f->ctrl_z = true;
    }
    uint8_t* src = data;
    uint8_t* end = data + count;
    uint8_t* dst = data;
    for (;;) {
        uint8_t* cr = static_cast<uint8_t*>(std::memchr(src, '\r', static_cast<size_t>(end - src)));
        uint8_t* stop = cr ? cr : end;
        size_t run = static_cast<size_t>(stop - src);
        if (dst != src) std::memmove(dst, src, run);
        dst += run;
        if (!cr) break;
        if (cr + 1 == end) {
            if (f->ctrl_z) *dst++ = '\r';   // nothing follows it: a lone CR
            else f->held_cr = true;
            break;
        }
        if (cr[1] == '\n') {
            *dst++ = '\n';
            src = cr + 2;
        } else {
            *dst++ = '\r';
            src = cr + 1;
        }
    }
    return static_cast<size_t>(dst - data);
}

// Fills the buffer: the number of bytes now waiting, 0 at the end or on
// failure (with the indicator set).
size_t refill(DosFile* f) {
    // Reading a stream opened only for output sets its error indicator; a closed one is left
    // alone.
    if (!f->open || !f->readable) {
        if (f->open) f->error = true;
        return 0;
    }
    if (f->writing) {
        if (!flush_output(f)) return 0;
        idle_pointers(f);
    }
    uint8_t* base = base_of(f);
    // The Ctrl-Z flag outlasts dos_clearerr, dos_ungetc and dos_fflush, so a text that has ended
    // reports its end again on every later refill.
    if (f->ctrl_z) {
        f->read_pos = f->read_end = base;
        f->eof = true;
        return 0;
    }
    for (;;) {
        size_t have = 0;
        // The held CR is put in front of the new bytes so translate_text sees the pair whole. If
        // one read ends in "x\r" and the next brings "\ny", the first yields "x" and the second
        // "\ny".
        if (f->held_cr) {
            base[0] = '\r';
            have = 1;
            f->held_cr = false;
        }
        ssize_t n = raw_read(f, base + have, f->capacity - have);
        if (n <= 0) {
            f->read_pos = base;
            f->read_end = base + have;   // a held CR that nothing follows stays a CR
            // The CR is delivered first, with no indicator set; the next refill meets the end or
            // the failure itself.
            if (have) return have;
            if (n < 0) f->error = true;
            else f->eof = true;
            return 0;
        }
        size_t total = have + static_cast<size_t>(n);
        if (f->text) total = translate_text(f, base, total);
        f->read_pos = base;
        f->read_end = base + total;
        // If a Ctrl-Z followed some text, that text is handed out now and the end is reported by
        // the next call.
        if (total > 0) return total;
        if (f->ctrl_z) {
            f->eof = true;
            return 0;
        }
        // Only a CR, held back: read on.
    }
}

// The first letter gives the kind; the rest may come in any order, so "rb+" equals "r+b", and the
// last of 'b' and 't' wins. An empty mode needs its own test because strchr would find the
// terminating zero.
bool parse_mode(const char* mode, char* kind, bool* plus, bool* text) {
    if (!mode || mode[0] == '\0' || !std::strchr("rwa", mode[0])) return false;
    *kind = mode[0];
    *plus = false;
    *text = true;
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == '+') *plus = true;
        else if (*m == 'b') *text = false;
        else if (*m == 't') *text = true;
        else return false;
    }
    return true;
}

// Access codes are 0 for reading, 1 for writing and 2 for both. Appending creates the file only
// when the open reports it not found; other errors go back to the caller.
int open_for(const char* name, char kind, bool plus, bool text, uint16_t* handle) {
    if (kind == 'r') return dos_open(name, plus ? 2 : 0, handle);
    if (kind == 'w') return dos_create(name, handle);
    // Text appended looks at the file's last byte first.
    int rc = dos_open(name, plus || text ? 2 : 1, handle);
    return rc == dos_err_file_not_found ? dos_create(name, handle) : rc;
}

// Text to be appended goes before a Ctrl-Z that ends the file, or it could
// never be read back.
void drop_final_ctrl_z(int fd) {
    off_t size = lseek(fd, 0, SEEK_END);
    uint8_t last = 0;
    // In a file of 10 bytes the last is at offset 9. Only one Ctrl-Z is removed, and a file that
    // cannot be read or cut is appended to as it is.
    if (size > 0 && pread(fd, &last, 1, size - 1) == 1 && last == ctrl_z) {
        if (ftruncate(fd, size - 1) != 0) return;
    }
}

}  // namespace

DosFile* dos_fopen(const char* name, const char* mode) {
    char kind;
    bool plus, text;
    if (!name || !parse_mode(mode, &kind, &plus, &text)) {
        dos_errno = DOS_EINVAL;
        return nullptr;
    }
    DosFile* f = nullptr;
    // The slot is found before the file is opened, so a full table fails without creating or
    // changing anything on disk.
    for (DosFile& s : streams)
        if (!s.open) {
            f = &s;
            break;
        }
    if (!f) {
        dos_errno = DOS_EMFILE;
        return nullptr;
    }
    uint16_t handle;
    int rc = open_for(name, kind, plus, text, &handle);
    if (rc != 0) {
        dos_errno = errno_from_dos(rc);
        return nullptr;
    }
    // One byte more than the capacity, for the push-back slot ahead of base_of.
    uint8_t* buffer = new (std::nothrow) uint8_t[stream_buffer + 1];
    if (!buffer) {
        dos_close(handle);
        dos_errno = DOS_ENOMEM;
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
    // Needs fd, set just above, and must run before any output is appended.
    if (f->append && text && f->fd >= 0) drop_final_ctrl_z(f->fd);
    idle_pointers(f);
    return f;
}

int dos_fclose(DosFile* file) {
    if (!usable(file)) {
        dos_errno = DOS_EBADF;
        return DOS_EOF;
    }
    // An error from an earlier write also makes the close fail, even when this last flush
    // succeeds. The handle is closed and the slot freed either way.
    bool ok = flush_output(file) && !file->error;
    if (dos_close(static_cast<uint16_t>(file->handle)) != 0) ok = false;
    // The console's buffer is a static byte, not an allocation.
    if (file != &standard_output) delete[] file->buffer;
    *file = DosFile{};
    return ok ? 0 : DOS_EOF;
}

int dos_fill(DosFile* file) {
    if (!usable(file)) return DOS_EOF;
    if (refill(file) == 0) return DOS_EOF;
    return *file->read_pos++;
}

int dos_put_slow(uint8_t byte, DosFile* file) {
    if (!usable(file)) return DOS_EOF;
    if (!file->writable) {
        file->error = true;
        return DOS_EOF;
    }
    start_writing(file);
    // In binary mode newline_out is -1, which no byte equals, so line feeds pass unchanged.
    bool newline = byte == file->newline_out;
    if (file->unbuffered) {
        static const uint8_t line_end[2] = {'\r', '\n'};
        if (!raw_write(file, newline ? line_end : &byte, newline ? 2 : 1)) {
            file->error = true;
            return DOS_EOF;
        }
        return byte;
    }
    size_t need = newline ? 2 : 1;
    // A line end needs two bytes, so with one left the buffer is flushed first and the CR and LF
    // stay together.
    if (static_cast<size_t>(file->write_end - file->write_pos) < need && !flush_output(file))
        return DOS_EOF;
    if (newline) *file->write_pos++ = '\r';
    *file->write_pos++ = byte;
    return byte;
}

// Returns a place with count free bytes in a row, or nullptr. It neither moves write_pos nor
// translates line ends; that is left to the caller. A count above the capacity is refused, as no
// flush could make that room.
uint8_t* dos_put_room_slow(DosFile* file, size_t count) {
    if (!usable(file) || !file->writable || file->unbuffered || count > file->capacity) return nullptr;
    start_writing(file);
    if (static_cast<size_t>(file->write_end - file->write_pos) < count && !flush_output(file))
        return nullptr;
    return file->write_pos;
}

// Goes byte by byte because the word may straddle two buffer loads; 34h then 12h gives 1234h. On
// failure *value is untouched.
bool dos_read_word_slow(DosFile* file, int16_t* value) {
    int low = dos_fgetc(file);
    if (low == DOS_EOF) return false;
    int high = dos_fgetc(file);
    if (high == DOS_EOF) return false;
    *value = static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
    return true;
}

// Each byte passes the text translation, so in text mode the word 000Ah goes out as 0Dh 0Ah 00h.
bool dos_write_word_slow(DosFile* file, int16_t value) {
    uint16_t bits = static_cast<uint16_t>(value);
    return dos_fputc(bits & 0xFF, file) != DOS_EOF && dos_fputc(bits >> 8, file) != DOS_EOF;
}

int dos_ungetc(int character, DosFile* file) {
    if (character == DOS_EOF || !usable(file) || !file->readable) return DOS_EOF;
    if (file->writing) {
        if (!flush_output(file)) return DOS_EOF;
        idle_pointers(file);
    }
    // With read_pos already on the push-back byte there is no room left. Further into the buffer,
    // the character overwrites one already read.
    if (file->read_pos <= file->buffer) return DOS_EOF;
    *--file->read_pos = static_cast<uint8_t>(character);
    file->eof = false;
    return static_cast<uint8_t>(character);
}

size_t dos_fread(void* buffer, size_t size, size_t count, DosFile* file) {
    if (size == 0 || count == 0 || !usable(file)) return 0;
    // Keeps size * count from wrapping round.
    if (count > SIZE_MAX / size) count = SIZE_MAX / size;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t want = size * count, got = 0;
    while (got < want) {
        size_t waiting = static_cast<size_t>(file->read_end - file->read_pos);
        if (waiting == 0 && (waiting = refill(file)) == 0) break;
        size_t n = waiting < want - got ? waiting : want - got;
        std::memcpy(out + got, file->read_pos, n);
        file->read_pos += n;
        got += n;
    }
    // Only whole items count: 10 bytes read for three items of 4 give 2, though the last 2 bytes
    // are in the caller's buffer too.
    return got / size;
}

size_t dos_fwrite(const void* buffer, size_t size, size_t count, DosFile* file) {
    if (size == 0 || count == 0 || !usable(file)) return 0;
    if (count > SIZE_MAX / size) count = SIZE_MAX / size;
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    size_t want = size * count, put = 0;
    // dos_put_slow handles both cases: it sets the error indicator on a read-only stream and sends
    // unbuffered bytes one at a time.
    if (!file->writable || file->unbuffered) {
        for (; put < want; ++put)
            if (dos_put_slow(in[put], file) == DOS_EOF) break;
        return put / size;
    }
    start_writing(file);
    while (put < want) {
        size_t room = static_cast<size_t>(file->write_end - file->write_pos);
        if (room < 2) {
            if (!flush_output(file)) break;
            continue;
        }
        // Text mode keeps room for a CR LF after the bytes.
        size_t fit = file->text ? room - 1 : room;
        // With room for 10, text mode looks at 9 bytes at most. A line end found there has at most
        // 8 bytes before it, and 8 plus CR LF just fits.
        size_t n = want - put < fit ? want - put : fit;
        if (file->text) {
            // Up to the next line end, which goes out as CR LF.
            const uint8_t* nl = static_cast<const uint8_t*>(std::memchr(in + put, '\n', n));
            if (nl) {
                n = static_cast<size_t>(nl - (in + put));
                std::memcpy(file->write_pos, in + put, n);
                file->write_pos += n;
                *file->write_pos++ = '\r';
                *file->write_pos++ = '\n';
                // Counts the caller's bytes, so the added CR does not show in the result.
                put += n + 1;
                continue;
            }
        }
        std::memcpy(file->write_pos, in + put, n);
        file->write_pos += n;
        put += n;
    }
    return put / size;
}

int dos_fputs(const char* text, DosFile* file) {
    size_t n = std::strlen(text);
    // A write of no bytes would look like success even on a closed stream, so the stream is
    // checked here.
    if (n == 0) return usable(file) ? 0 : DOS_EOF;
    return dos_fwrite(text, 1, n, file) == n ? 0 : DOS_EOF;
}

int dos_fprintf(DosFile* file, const char* format, ...) {
    char local[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    if (n < 0) return -1;
    if (static_cast<size_t>(n) < sizeof local)
        return dos_fwrite(local, 1, static_cast<size_t>(n), file) == static_cast<size_t>(n) ? n : -1;
    // n leaves out the terminating zero, so text of 256 characters or more comes here and needs n
    // + 1 bytes. The first pass used up the argument list, which is why it is started again.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    return dos_fwrite(text.data(), 1, static_cast<size_t>(n), file) == static_cast<size_t>(n) ? n : -1;
}

int dos_fflush(DosFile* file) {
    // nullptr flushes the table's streams; the console holds nothing back and is left out.
    if (!file) {
        int rc = 0;
        for (DosFile& s : streams)
            if (s.open && dos_fflush(&s) != 0) rc = DOS_EOF;
        return rc;
    }
    if (!usable(file)) return DOS_EOF;
    if (file->writing) return flush_output(file) ? 0 : DOS_EOF;
    // Input not yet taken goes back to the file (a text ended by Ctrl-Z
    // stays ended).
    give_back_input(file);
    idle_pointers(file);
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
    // Without this test the cast to 16 bits would turn 65,537 into handle 1.
    if (handle < 0 || handle > 0xFFFF) {
        dos_errno = DOS_EBADF;
        return -1;
    }
    int fd = dos_host_fd(static_cast<uint16_t>(handle));
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0) return static_cast<long>(st.st_size);
    if (fd < 0 && dos_file_length(static_cast<uint16_t>(handle)) == 0) return 0;   // a device
    dos_errno = DOS_EBADF;
    return -1;
}

// Goes on past a failed close, so no stream stays open. The console is not in the table and stays
// as it is.
int dos_fcloseall() {
    int closed = 0;
    bool failed = false;
    for (DosFile& s : streams)
        if (s.open) {
            if (dos_fclose(&s) != 0) failed = true;
            ++closed;
        }
    return failed ? DOS_EOF : closed;
}

DosFile* dos_stdout() {
    ready_standard_output();
    return &standard_output;
}

// Closing comes first, so pending output is still written. standard_ready must be cleared or
// ready_standard_output would return at once and a closed console would stay closed.
void dos_crt_reset() {
    dos_fcloseall();
    standard_ready = false;
    ready_standard_output();
    dos_errno = 0;
}
