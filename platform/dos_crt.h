// The DOS C runtime's behaviour: streams in text and binary mode, errno,
// the access test, the current directory and the environment.
//
// Text mode writes "\n" as CR LF and reads CR LF as "\n"; a Ctrl-Z byte ends
// the text. Binary mode passes bytes through. The end-of-file indicator is
// set once a read finds no more data, the error indicator once a read or a
// write fails; neither is cleared but by dos_clearerr. Once the error
// indicator is set, no byte more reaches the file.
#pragma once
#include <cstddef>
#include <cstdint>

// DOS's errno values.
constexpr int dos_enoent = 2, dos_enotdir = 3, dos_emfile = 4, dos_ebadf = 6, dos_enomem = 12,
              dos_eacces = 13, dos_eexist = 17, dos_enodev = 19, dos_einval = 22, dos_enospc = 28,
              dos_erange = 34;
extern int dos_errno;

constexpr int dos_eof = -1;

// A stream. The first fields are the inline fast paths' window on the
// buffer; the rest belongs to the runtime.
struct DosFile {
    uint8_t* read_pos;    // the next byte to read (already translated in text mode)
    uint8_t* read_end;    // end of the bytes read and not yet taken
    uint8_t* write_pos;   // the next free byte of the output buffer
    uint8_t* write_end;   // end of the room; write_pos itself when output must go the slow way
    int newline_out;      // '\n' in text mode, where it goes out as CR LF; -1 in binary mode

    uint8_t* buffer;   // one byte for a pushed-back character, then `capacity`
    size_t capacity;
    int handle;   // the DOS handle
    int fd;       // its host descriptor, -1 for a device
    bool open, text, readable, writable, append, unbuffered;
    bool eof, error;
    bool writing;   // the buffer holds output (else input, or nothing)
    bool ctrl_z;    // text mode: a Ctrl-Z byte ended the text
    bool held_cr;   // text mode: a CR ended the last read; the next byte decides
    // Text mode translates a line at a time, as it is read: the bytes read
    // and not yet translated lie after the translated ones, and whole
    // lines of them can be taken as they stand (dos_crt_buffers.h).
    uint8_t* raw_pos;
    uint8_t* raw_end;
    bool crlf_ahead;   // the translated line ends with an "\n" that was CR LF
};

// Modes "r", "w", "a", "r+", "w+", "a+", each with 'b' (binary) or 't'
// (text, the default). Names resolve as dos_open resolves them. "w" and
// "w+" write a new file, which takes the place of the one named (keeping
// its permission bits; a link keeps naming it) when the stream is closed
// with dos_fclose and all its output written.
DosFile* dos_fopen(const char* name, const char* mode);   // nullptr with dos_errno on failure
// fdopen(): a stream of this mode ("r" or "w", each with 'b' or 't') on a
// descriptor the host opened itself (for reading or for writing, as the
// mode says), with the same buffer and translation as a named file's. The
// stream owns the descriptor; on failure (nullptr, with dos_errno) it is
// closed.
DosFile* dos_fdopen(int fd, const char* mode);
// dos_eof when the stream's output could not all be written (its error
// indicator is set) or the handle would not close; the stream is closed.
// A file opened "w" is then left as it was before.
int dos_fclose(DosFile* file);
// Closes a stream whose output is not wanted (a translation that failed):
// what it holds is not written, and a file opened "w" is left as it was
// before (a file of several links, written in place, keeps what reached it).
// dos_eof when the handle would not close.
int dos_fclose_abandon(DosFile* file);

// The slow halves of the fast paths below.
int dos_fill(DosFile* file);   // refills; the next byte or dos_eof
int dos_put_slow(uint8_t byte, DosFile* file);
bool dos_read_word_slow(DosFile* file, int16_t* value);
bool dos_write_word_slow(DosFile* file, int16_t value);

inline int dos_fgetc(DosFile* file) {
    return file->read_pos < file->read_end ? *file->read_pos++ : dos_fill(file);
}

inline int dos_fputc(int character, DosFile* file) {
    uint8_t byte = static_cast<uint8_t>(character);
    if (file->write_pos < file->write_end && byte != file->newline_out) {
        *file->write_pos++ = byte;
        return byte;
    }
    return dos_put_slow(byte, file);
}

// One 16-bit little-endian word: false when fewer than two bytes were left
// (the end-of-file indicator is then set; an odd last byte is taken and lost)
// or a read failed.
inline bool dos_read_word(DosFile* file, int16_t* value) {
    if (file->read_end - file->read_pos >= 2) {
        *value = static_cast<int16_t>(static_cast<uint16_t>(file->read_pos[0] | file->read_pos[1] << 8));
        file->read_pos += 2;
        return true;
    }
    return dos_read_word_slow(file, value);
}

// Writes the word's two bytes; false when the stream refused them.
inline bool dos_write_word(DosFile* file, int16_t value) {
    if (file->write_end - file->write_pos >= 2 && file->newline_out < 0) {
        uint16_t bits = static_cast<uint16_t>(value);
        file->write_pos[0] = static_cast<uint8_t>(bits);
        file->write_pos[1] = static_cast<uint8_t>(bits >> 8);
        file->write_pos += 2;
        return true;
    }
    return dos_write_word_slow(file, value);
}

// ungetc(): one character goes back (dos_eof is refused); clears end of file.
int dos_ungetc(int character, DosFile* file);
int dos_fputs(const char* text, DosFile* file);
int dos_fprintf(DosFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
size_t dos_fread(void* buffer, size_t size, size_t count, DosFile* file);
size_t dos_fwrite(const void* buffer, size_t size, size_t count, DosFile* file);
int dos_fflush(DosFile* file);
int dos_feof(const DosFile* file);
int dos_ferror(const DosFile* file);
void dos_clearerr(DosFile* file);
int dos_fileno(const DosFile* file);   // the DOS handle
long dos_filelength(int handle);       // -1 on failure, and for anything but a file
int dos_fcloseall();                   // closes every stream the program opened

// The standard output stream (text mode): the DOS console.
DosFile* dos_stdout();

// access(): mode 0 exists, 2 may be written, 4 may be read, 6 both;
// 0, or -1 with dos_errno 2 (no such file or directory), 13 (denied: a
// directory among others) or 19 (no disk file: a pipe, a device, a socket,
// which is never opened).
int dos_access(const char* name, int mode);

// 1 when `name` is the file open on DOS handle `handle` (the same device
// and inode: another case, or a link, names it too), 0 when not, -1 when
// either cannot be looked at.
int dos_same_file(const char* name, int handle);

// getcwd(): "C:\" and the path; nullptr with dos_errno = dos_erange when it
// does not fit in size bytes.
char* dos_getcwd(char* buffer, int size);
