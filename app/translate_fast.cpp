// The translation's fast path: whole records go straight from one
// stream's buffer into the other's, formatted by look-up or scanned as
// words of eight bytes, while both buffers hold them. A record that lies
// across a buffer's end, or text not of the program's own form, goes
// through the plain record steps (translate.cpp), so every byte, result
// and report is theirs.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/converter.h"
#include "platform/dos/dos_crt_buffers.h"
#include "platform/dos_crt.h"

namespace {

// A number right-aligned in `columns` characters led by blanks, with its
// minus sign before the first digit, as a little-endian word (the first
// column in the lowest byte).
constexpr uint64_t right_aligned(int number, bool negative, int columns) {
    uint64_t word = 0;
    for (int i = 0; i < columns; ++i) word |= uint64_t{' '} << (8 * i);
    int column = columns - 1;
    auto put = [&](uint64_t character) {
        word = (word & ~(uint64_t{0xFF} << (8 * column))) | character << (8 * column);
        --column;
    };
    do {
        put(static_cast<uint64_t>('0' + number % 10));
        number /= 10;
    } while (number > 0);
    if (negative) put('-');
    return word;
}

// "%6d" made by look-up: a magnitude of 100 or more is its hundreds with
// the sign, right-aligned in the first four columns, and then its last two
// digits; one below 100 is a whole field of its own. Some 4 KiB in all.
struct FieldParts {
    uint32_t head[2][328];    // [negative][hundreds], hundreds 1..327
    uint16_t pair[100];       // two digits, "00".."99"
    uint64_t small[2][100];   // [negative][magnitude], the whole field
    constexpr FieldParts() : head(), pair(), small() {
        for (int negative = 0; negative < 2; ++negative) {
            for (int h = 1; h < 328; ++h)
                head[negative][h] = static_cast<uint32_t>(right_aligned(h, negative, 4));
            for (int m = 0; m < 100; ++m) small[negative][m] = right_aligned(m, negative && m > 0, 6);
        }
        for (int i = 0; i < 100; ++i) pair[i] = static_cast<uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
    }
};
constexpr FieldParts parts;

// "%6d": right-aligned in six columns; -32768..-10000 fill all six. The
// field of a value of this magnitude (at most 32768) and sign, as a
// little-endian word of eight bytes, the field the first six.
inline uint64_t field_of(uint32_t magnitude, bool negative) {
    uint32_t hundreds = magnitude / 100, rest = magnitude % 100;
    return hundreds != 0 ? parts.head[negative][hundreds] | uint64_t{parts.pair[rest]} << 32
                         : parts.small[negative][rest];
}

// Writes eight bytes at p; the field is the first six.
inline void put_value(uint8_t* p, int value) {
    bool negative = value < 0;
    uint64_t field = field_of(static_cast<uint32_t>(negative ? -value : value), negative);
    memcpy(p, &field, 8);
}

// Room a line needs in place: its fields, and the last field's eight-byte
// store, which covers the line end too.
constexpr size_t line_room(int values) { return 6 * static_cast<size_t>(values) + 2; }

// A 16-bit little-endian word of the file at p.
inline int16_t word_at(const uint8_t* p) {
    uint16_t bits;
    if constexpr (std::endian::native == std::endian::little)
        memcpy(&bits, p, 2);
    else
        bits = static_cast<uint16_t>(p[0] | p[1] << 8);
    return static_cast<int16_t>(bits);
}

// One record of the input's buffer as its line at `out`; the line's length.
template <int N>
inline size_t format_record(const uint8_t* words, uint8_t* out, const DosFile* output) {
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) put_value(out + 6 * i, word_at(words + 2 * i));
    return 6 * N + dos_line_end(output, out + 6 * N);
}

// As many whole records as the input's buffer holds and the output's
// buffer has room for, formatted from one straight into the other. No read
// and no write happen between them, so neither file's indicators change:
// looking after the last is looking after each. How many records.
template <int N>
size_t format_records(DosFile* input, DosFile* output) {
    uint8_t* out = dos_put_room(output, line_room(N));
    if (out == nullptr) return 0;
    size_t ready;
    const uint8_t* words = dos_get_ready(input, &ready);
    size_t records = ready / (2 * N), fit = dos_put_free(output) / line_room(N);
    if (fit < records) records = fit;
    uint8_t* p = out;
    for (size_t r = 0; r < records; ++r, words += 2 * N) p += format_record<N>(words, p, output);
    dos_get_commit(input, 2 * N * records);
    dos_put_commit(output, static_cast<size_t>(p - out));
    return records;
}

size_t format_whole_records(const AppConversion& c, DosFile* input, DosFile* output) {
    switch (c.values) {
        case 7: return format_records<7>(input, output);
        case 6: return format_records<6>(input, output);
        default: return 0;
    }
}


// Eight bytes of the input buffer as one little-endian word.
inline uint64_t load8(const uint8_t* p) {
    uint64_t word;
    memcpy(&word, p, 8);
    return word;
}

// The number of a word of eight digit values, the first in its lowest byte,
// combined in pairs, fours and eights.
inline int eight_digits(uint64_t word) {
    word = (word * 2561) >> 8;                                       // 10 * 256 + 1
    word = ((word & 0x00FF00FF00FF00FFu) * 6553601) >> 16;           // 100 * 65536 + 1
    word = ((word & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;   // 10000 * 2^32 + 1
    return static_cast<int>(word);
}

// The shapes of a six-column field of the program's form, by the column k
// (counted from 0; 1..5) of its first digit: blanks before it, or blanks
// and a '-' just before it; digits from it on. A field whose first column
// is a digit is no such field (k 0 matches neither lead).
struct FieldShapes {
    uint64_t blanks[6];   // the columns before k as blanks
    uint64_t minus[6];    // ... with '-' just before k
    uint64_t lead[6];     // the columns before k
    uint64_t digits[6];   // the columns from k to the sixth
    constexpr FieldShapes() : blanks(), minus(), lead(), digits() {
        for (int k = 0; k < 6; ++k) {
            lead[k] = (uint64_t{1} << (8 * k)) - 1;
            digits[k] = 0x0000FFFFFFFFFFFFu & ~lead[k];
            blanks[k] = k > 0 ? 0x2020202020202020u & lead[k] : 1;
            minus[k] = k > 0 ? blanks[k] ^ uint64_t { '-' ^ ' ' } << (8 * (k - 1)) : 1;
        }
    }
};
constexpr FieldShapes shapes;

// A field of the program's own form read in place at p (eight bytes
// readable there): six columns of blanks, an optional '-' and then only
// digits, at least one blank or the sign first. The scan reads it as its
// value when no digit follows it: the caller's to see, since such a field
// that follows starts with a blank or '-' and so shows it already. false,
// with nothing taken, for anything else, which is the general scan's to
// read.
inline bool take_own_field(const uint8_t* p, int16_t* value) {
    uint64_t word = load8(p);
    // The first column with bit 4 set, which blanks and '-' have not and
    // digits have (column 5 when none before it has).
    uint64_t bit4 = (word >> 4) & 0x0101010101010101u;
    int k = __builtin_ctzll(bit4 | uint64_t{1} << 40) >> 3;
    uint64_t lead = word & shapes.lead[k];
    // The sign as a mask of all ones or none, used by arithmetic alone:
    // half the values are negative, and a branch on it would mostly be
    // guessed wrong.
    uint64_t minus = uint64_t{0} - static_cast<uint64_t>(lead == shapes.minus[k]);
    uint64_t wrong = lead ^ shapes.blanks[k] ^ ((shapes.minus[k] ^ shapes.blanks[k]) & minus);
    // Columns k..5 digits: high nibble 3, low nibble at most 9.
    uint64_t not_digit = ((word & 0xF0F0F0F0F0F0F0F0u) ^ 0x3030303030303030u) |
                         (((word & 0x0F0F0F0F0F0F0F0Fu) + 0x0606060606060606u) & 0x1010101010101010u);
    wrong |= not_digit & shapes.digits[k];
    int number = eight_digits((word & 0x0F0F0F0F0F0F0F0Fu & shapes.digits[k]) << 16);
    int sign = static_cast<int>(minus);   // 0 or -1
    number = (number ^ sign) - sign;
    if (wrong != 0 || number < -32768 || number > 32767) return false;
    *value = static_cast<int16_t>(number);
    return true;
}

// Whole lines of the program's own form read in place, each field by
// take_own_field and then "%*c" the line end after the last, while the
// input's buffer holds them and the output's has room for their words
// (room for two bytes a byte, were the output translating line ends). No
// read meets the end or fails and no write is made, so neither file's
// indicators change. Stops, with nothing taken of it, at a record that
// needs the general scan. How many lines.
template <int N>
size_t scan_records(DosFile* input, DosFile* output) {
    size_t ready;
    const uint8_t* start = dos_get_ready(input, &ready);
    const uint8_t* end = start + ready;
    const uint8_t* p = start;
    size_t lines = 0;
    // The record's fields, and the last one's eight bytes read.
    while (end - p >= static_cast<ptrdiff_t>(line_room(N)) && dos_put_free(output) >= 4 * N) {
        int16_t record[N];
        int i = 0;
        while (i < N && take_own_field(p + 6 * i, &record[i])) ++i;
        if (i < N || p[6 * N] != '\n') break;
        dos_write_words(output, record, N);
        p += 6 * N + 1;
        ++lines;
    }
    dos_get_commit(input, static_cast<size_t>(p - start));
    return lines;
}

size_t scan_whole_records(const AppConversion& c, DosFile* input, DosFile* output) {
    switch (c.values) {
        case 7: return scan_records<7>(input, output);
        case 6: return scan_records<6>(input, output);
        default: return 0;
    }
}

}   // namespace

int app_translate_fast(const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report,
                       AppBadText* bad) {
    int step;
    if (c.to_text) {
        do {
            format_whole_records(c, input, output);
            step = app_binary_record(c, input, output, report);
        } while (step > 0);
    } else {
        AppTextPlace place;
        place.bad = bad;
        do {
            // Whole lines: the place is the start of the next one, and the
            // general scan counts columns only where it reads.
            if (size_t lines = scan_whole_records(c, input, output); lines > 0) {
                place.line += static_cast<long>(lines);
                place.column = 1;
            }
            step = app_text_record(c, input, output, report, place);
        } while (step > 0);
    }
    return step;
}
