// The C runtime's input: a buffer filled at a time, text mode translated
// in place as it comes (CR LF to "\n", Ctrl-Z the end), so that the inline
// getc and word reads of dos_crt.h cost a compare and a load.
#include <cstdint>
#include <cstring>

#include "platform/dos/dos_crt_internal.h"
#include "platform/dos_crt.h"

namespace {

constexpr uint8_t ctrl_z = 0x1A;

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
            if (f->ctrl_z)
                *dst++ = '\r';   // nothing follows it: a lone CR
            else
                f->held_cr = true;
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
    if (f->ctrl_z) {
        f->read_pos = f->read_end = base;
        f->eof = true;
        return 0;
    }
    for (;;) {
        size_t have = 0;
        if (f->held_cr) {
            base[0] = '\r';
            have = 1;
            f->held_cr = false;
        }
        ssize_t n = crt_raw_read(f, base + have, f->capacity - have);
        if (n <= 0) {
            f->read_pos = base;
            f->read_end = base + have;   // a held CR that nothing follows stays a CR
            if (have) return have;
            if (n < 0)
                f->error = true;
            else
                f->eof = true;
            return 0;
        }
        size_t total = have + static_cast<size_t>(n);
        if (f->text) total = translate_text(f, base, total);
        f->read_pos = base;
        f->read_end = base + total;
        if (total > 0) return total;
        if (f->ctrl_z) {
            f->eof = true;
            return 0;
        }
        // Only a CR, held back: read on.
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
