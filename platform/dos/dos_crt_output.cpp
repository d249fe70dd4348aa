// The C runtime's output: bytes gathered in the buffer and written a
// buffer at a time, "\n" going out as CR LF in text mode; the standard
// output goes straight to the console.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos/dos_crt_buffers.h"
#include "platform/dos/dos_crt_internal.h"
#include "platform/dos_crt.h"

// Output turns a stream to writing with crt_start_writing, after which the space from write_pos to
// write_end is free room that crt_flush_output empties and rewinds. dos_fputs and dos_fprintf pass
// their text to dos_fwrite, which copies runs into that room but hands unwritable or unbuffered
// streams to dos_put_slow byte by byte. Success on a buffered stream means the bytes were taken
// into the buffer, so a failed host write may only show at a later flush or close.
int dos_put_slow(uint8_t byte, DosFile* file) {
    if (!crt_usable(file)) return dos_eof;
    if (!file->writable) {
        file->error = true;
        return dos_eof;
    }
    crt_start_writing(file);
    bool newline = byte == file->newline_out;
    if (file->unbuffered) {
        if (file->error) return dos_eof;   // nothing more after a failed write
        static const uint8_t line_end[2] = {'\r', '\n'};
        if (!crt_raw_write(file, newline ? line_end : &byte, newline ? 2 : 1)) {
            file->error = true;
            return dos_eof;
        }
        return byte;
    }
    size_t need = newline ? 2 : 1;
    // CR and LF stay in one buffer: with a single byte of room left, a newline flushes first.
    if (static_cast<size_t>(file->write_end - file->write_pos) < need && !crt_flush_output(file))
        return dos_eof;
    if (newline) *file->write_pos++ = '\r';
    *file->write_pos++ = byte;
    return byte;
}

// Gives room for count bytes in one piece, or nullptr. write_pos is not moved and no CR is added
// here.
uint8_t* dos_put_room_slow(DosFile* file, size_t count) {
    if (!crt_usable(file) || !file->writable || file->unbuffered || count > file->capacity) return nullptr;
    crt_start_writing(file);
    if (static_cast<size_t>(file->write_end - file->write_pos) < count && !crt_flush_output(file))
        return nullptr;
    return file->write_pos;
}

bool dos_write_word_slow(DosFile* file, int16_t value) {
    // Unsigned, so the shift yields 0 to 255: -2 is 0xFFFE and goes out as FE, then FF.
    uint16_t bits = static_cast<uint16_t>(value);
    return dos_fputc(bits & 0xFF, file) != dos_eof && dos_fputc(bits >> 8, file) != dos_eof;
}

size_t dos_fwrite(const void* buffer, size_t size, size_t count, DosFile* file) {
    if (size == 0 || count == 0 || !crt_usable(file)) return 0;
    // Keeps size * count from wrapping; the result is then a short count.
    if (count > SIZE_MAX / size) count = SIZE_MAX / size;
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    size_t want = size * count, put = 0;
    if (!file->writable || file->unbuffered) {
        for (; put < want; ++put)
            if (dos_put_slow(in[put], file) == dos_eof) break;
        return put / size;
    }
    crt_start_writing(file);
    while (put < want) {
        size_t room = static_cast<size_t>(file->write_end - file->write_pos);
        if (room < 2) {
            if (!crt_flush_output(file)) break;
            continue;
        }
        // Text mode keeps room for a CR LF after the bytes.
        size_t fit = file->text ? room - 1 : room;
        // With room 10 in text mode at most 9 bytes are searched, so a newline found last leaves 8
        // bytes plus CR LF, exactly 10.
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
                // The source newline counts once though two bytes went out, since put measures the
                // caller's data.
                put += n + 1;
                continue;
            }
        }
        std::memcpy(file->write_pos, in + put, n);
        file->write_pos += n;
        put += n;
    }
    // Whole elements only: 10 bytes taken at size 4 give 2.
    return put / size;
}

int dos_fputs(const char* text, DosFile* file) {
    size_t n = std::strlen(text);
    // dos_fwrite returns 0 for no bytes and for an unusable stream alike, so the empty text is
    // told apart here.
    if (n == 0) return crt_usable(file) ? 0 : dos_eof;
    return dos_fwrite(text, 1, n, file) == n ? 0 : dos_eof;
}

int dos_fprintf(DosFile* file, const char* format, ...) {
    char local[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    if (n < 0) return -1;
    // n leaves out the terminator: 255 characters fit, 256 need the string.
    if (static_cast<size_t>(n) < sizeof local)
        return dos_fwrite(local, 1, static_cast<size_t>(n), file) == static_cast<size_t>(n) ? n : -1;
    std::string text(static_cast<size_t>(n) + 1, '\0');
    // The first pass used up the arguments, so they are started again.
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    return dos_fwrite(text.data(), 1, static_cast<size_t>(n), file) == static_cast<size_t>(n) ? n : -1;
}
