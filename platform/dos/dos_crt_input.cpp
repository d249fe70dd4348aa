// The C runtime's input: a buffer filled at a time; in text mode each line
// is translated when it is first read (CR LF to "\n", Ctrl-Z the end), so
// that the inline getc and word reads of dos_crt.h cost a compare and a
// load, and whole lines can be taken as they stand before that
// (dos_crt_buffers.h).
#include <cstdint>
#include <cstring>

#include "platform/dos/dos_crt_internal.h"
#include "platform/dos_crt.h"

namespace {

constexpr uint8_t ctrl_z = 0x1A;

// The next line of the bytes not yet translated becomes the bytes to read:
// up to its LF, a CR LF before it turned into "\n" where it stands (a CR
// anywhere else is a lone CR and stays), a Ctrl-Z the end of the text. A
// CR that ends the bytes read is held back until the next byte shows what
// it is. How many bytes there are now to read.
size_t translate_line(DosFile* f) {
    uint8_t* start = f->raw_pos;
    uint8_t* lf = static_cast<uint8_t*>(std::memchr(start, '\n', static_cast<size_t>(f->raw_end - start)));
    uint8_t* stop = lf ? lf + 1 : f->raw_end;
    if (uint8_t* z = static_cast<uint8_t*>(std::memchr(start, ctrl_z, static_cast<size_t>(stop - start)))) {
        stop = f->raw_end = z;
        lf = nullptr;
        f->ctrl_z = true;
    }
    f->raw_pos = stop;
    uint8_t* end = stop;
    f->crlf_ahead = lf && lf > start && lf[-1] == '\r';
    if (f->crlf_ahead) {
        lf[-1] = '\n';
        end = lf;
    } else if (!lf && end > start && end[-1] == '\r' && !f->ctrl_z) {
        --end;   // held back: the CR's next byte is not read yet
        f->held_cr = true;
    }
    f->read_pos = start;
    f->read_end = end;
    return static_cast<size_t>(end - start);
}

}   // namespace

// Fills the buffer: the number of bytes now waiting, 0 at the end or on
// failure (with the indicator set).
size_t crt_refill(DosFile* f) {
    if (!f->open || !f->readable) {
        if (f->open) f->error = true;
        return 0;
    }
    if (f->writing) {
        if (!crt_flush_output(f)) return 0;
        crt_idle_pointers(f);
    }
    uint8_t* base = crt_base(f);
    for (;;) {
        if (f->text && f->raw_pos < f->raw_end) {
            if (size_t n = translate_line(f); n > 0) return n;
            continue;   // a CR held back, or the Ctrl-Z
        }
        if (f->ctrl_z) {
            f->read_pos = f->read_end = f->raw_pos = f->raw_end = base;
            f->eof = true;
            return 0;
        }
        size_t have = 0;
        if (f->held_cr) {
            base[0] = '\r';
            have = 1;
            f->held_cr = false;
        }
        ssize_t n = crt_raw_read(f, base + have, f->capacity - have);
        f->read_pos = f->raw_pos = base;
        f->raw_end = base + have;
        f->crlf_ahead = false;
        if (n < 0) {
            // A failed read is never passed over, not even for a CR held
            // back before it: what followed that CR is not known.
            f->read_end = f->raw_pos = f->raw_end = base;
            f->error = true;
            return 0;
        }
        if (n == 0) {
            f->read_end = f->raw_end = base + have;   // a held CR that nothing follows stays a CR
            f->raw_pos = f->raw_end;
            if (have) return have;
            f->eof = true;
            return 0;
        }
        size_t total = have + static_cast<size_t>(n);
        if (!f->text) {
            f->read_end = f->raw_pos = f->raw_end = base + total;
            return total;
        }
        f->read_end = base;
        f->raw_end = base + total;
    }
}

int dos_fill(DosFile* file) {
    if (!crt_usable(file)) return dos_eof;
    if (crt_refill(file) == 0) return dos_eof;
    return *file->read_pos++;
}

bool dos_read_word_slow(DosFile* file, int16_t* value) {
    int low = dos_fgetc(file);
    if (low == dos_eof) return false;
    int high = dos_fgetc(file);
    if (high == dos_eof) return false;
    *value = static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
    return true;
}

int dos_ungetc(int character, DosFile* file) {
    if (character == dos_eof || !crt_usable(file) || !file->readable) return dos_eof;
    if (file->writing) {
        if (!crt_flush_output(file)) return dos_eof;
        crt_idle_pointers(file);
    }
    if (file->read_pos <= file->buffer) return dos_eof;
    *--file->read_pos = static_cast<uint8_t>(character);
    file->eof = false;
    return static_cast<uint8_t>(character);
}

size_t dos_fread(void* buffer, size_t size, size_t count, DosFile* file) {
    if (size == 0 || count == 0 || !crt_usable(file)) return 0;
    if (count > SIZE_MAX / size) count = SIZE_MAX / size;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t want = size * count, got = 0;
    while (got < want) {
        size_t waiting = static_cast<size_t>(file->read_end - file->read_pos);
        if (waiting == 0 && (waiting = crt_refill(file)) == 0) break;
        size_t n = waiting < want - got ? waiting : want - got;
        std::memcpy(out + got, file->read_pos, n);
        file->read_pos += n;
        got += n;
    }
    return got / size;
}
