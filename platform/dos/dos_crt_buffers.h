// The streams' buffers opened to a translation that works on them in
// place: whole records formatted straight into the output's buffer and
// scanned straight from the input's. No C runtime offers this; only the
// translation's fast path, the runtime itself and its tests include it. Bytes
// put or taken in place change neither indicator; only dos_put_room, when
// it must flush first, writes to the file.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/dos_crt.h"

// `count` words, as dos_write_word writes each: at once when the buffer has
// room for them all.
inline bool dos_write_words(DosFile* file, const int16_t* values, size_t count) {
    if (static_cast<size_t>(file->write_end - file->write_pos) >= 2 * count && file->newline_out < 0) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(file->write_pos, values, 2 * count);   // already the file's byte order
        } else {
            for (size_t i = 0; i < count; ++i) {
                uint16_t bits = static_cast<uint16_t>(values[i]);
                file->write_pos[2 * i] = static_cast<uint8_t>(bits);
                file->write_pos[2 * i + 1] = static_cast<uint8_t>(bits >> 8);
            }
        }
        file->write_pos += 2 * count;
        return true;
    }
    for (size_t i = 0; i < count; ++i)
        if (!dos_write_word_slow(file, values[i])) return false;
    return true;
}

// Output formatted in place (a "%6d" field, say): room for `count` bytes
// straight in the output buffer, to be filled with bytes that hold no line
// end (but those of dos_line_end) and then taken with dos_put_commit.
// nullptr when the stream cannot give the room (not open for writing,
// unbuffered, a failed flush, or more than a buffer): put the bytes with
// dos_fputc then.
uint8_t* dos_put_room_slow(DosFile* file, size_t count);
inline uint8_t* dos_put_room(DosFile* file, size_t count) {
    return static_cast<size_t>(file->write_end - file->write_pos) >= count ? file->write_pos
                                                                           : dos_put_room_slow(file, count);
}
inline void dos_put_commit(DosFile* file, size_t count) { file->write_pos += count; }

// The room there is now at the next free byte of the output buffer, with no
// flush: 0 when output must go the slow way. Writes that fit in it (words,
// or bytes put in place) make no write to the file, so they cannot fail.
inline size_t dos_put_free(const DosFile* file) {
    return static_cast<size_t>(file->write_end - file->write_pos);
}

// "\n" as the stream writes it, put at `at` in room taken with dos_put_room
// (two bytes there): CR LF in text mode, the LF alone in binary mode. Its
// length, for dos_put_commit.
inline size_t dos_line_end(const DosFile* file, uint8_t* at) {
    bool crlf = file->newline_out == '\n';
    at[0] = crlf ? '\r' : '\n';
    at[1] = '\n';
    return crlf ? 2 : 1;
}

// Input scanned in place: the bytes ready in the input buffer (in text
// mode already translated, and never past a Ctrl-Z), to be looked at and
// then taken with dos_get_commit. Fewer than wanted (none, say): take the
// next bytes with dos_fgetc, which refills.
inline const uint8_t* dos_get_ready(const DosFile* file, size_t* count) {
    *count = static_cast<size_t>(file->read_end - file->read_pos);
    return file->read_pos;
}
inline void dos_get_commit(DosFile* file, size_t count) { file->read_pos += count; }

// A reader in place may look at this many bytes past those it was given
// (without taking them), and a writer in place may store as many past the
// room it was given (to be written over, or never written): a stream's
// buffer has them, with nothing there but zeros or bytes read before.
constexpr size_t dos_buffer_slack = 32;

// Text read as the file holds it: the bytes read and not yet translated,
// when no translated byte waits before them (none otherwise, and none in
// binary mode). A reader that takes whole lines ending in CR LF itself
// spares them the translation; taken with dos_raw_commit, the taken bytes
// count as the file's own (give-back included).
inline const uint8_t* dos_get_raw(const DosFile* file, size_t* count) {
    *count = file->text && file->read_pos == file->read_end
                 ? static_cast<size_t>(file->raw_end - file->raw_pos)
                 : 0;
    return file->raw_pos;
}
inline void dos_raw_commit(DosFile* file, size_t count) {
    file->raw_pos += count;
    file->read_pos = file->read_end = file->raw_pos;
}
