// Record translation: binary instrument and page records <-> lines of "%6d"
// values. Memory for one record; the values pass through the two files'
// stream buffers: whole records straight from one buffer into the other
// between refills, and record by record through the streams' own reads
// and writes wherever a buffer ends or the text is not of the program's
// own form.
#include <bit>
#include <cstdint>
#include <cstring>

#include "app/converter.h"
#include "platform/dos_crt.h"

const char app_write_error[] = "File write error.";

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

// One record word by word, wherever the input's buffer ends: formatted in
// place in the output's buffer, or in `line` when the stream has no room
// to give.
void format_one_record(const AppConversion& c, DosFile* input, DosFile* output) {
    uint8_t line[line_room(app_record_max)];
    uint8_t* place = dos_put_room(output, line_room(c.values));
    uint8_t* start = place != nullptr ? place : line;
    uint8_t* p = start;
    for (int i = 0; i < c.values; ++i, p += 6) {
        // A word not wholly there (the end of the file, which drops a lone
        // last byte, or a failed read) is never written.
        int16_t value;
        if (!dos_read_word(input, &value)) break;
        put_value(p, value);
    }
    size_t length = static_cast<size_t>(p - start);
    if (place != nullptr)
        dos_put_commit(output, length);
    else
        for (size_t i = 0; i < length; ++i) dos_fputc(line[i], output);
    dos_fputc('\n', output);
}

int binary_to_text(const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report) {
    while (!dos_feof(input)) {
        if (format_whole_records(c, input, output) == 0) format_one_record(c, input, output);
        if (dos_ferror(input)) {
            report(c.read_error);
            return -1;
        }
        if (dos_ferror(output)) {
            report(app_write_error);
            return -1;
        }
    }
    return 0;
}

// The text side of the scan: one character of look-ahead, since "%6d"
// reads the character after a short number and puts it back.
struct Scanner {
    DosFile* file;
    int ahead;    // the character put back, or none_ahead
    bool ended;   // a read has met the end of the text (or failed)
};
constexpr int none_ahead = -2;

inline int read_char(Scanner& s) {
    int c = dos_fgetc(s.file);
    if (c == dos_eof) s.ended = true;
    return c;
}

inline int next_char(Scanner& s) {
    if (s.ahead != none_ahead) {
        int c = s.ahead;
        s.ahead = none_ahead;
        return c;
    }
    return read_char(s);
}

inline bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool is_digit(int c) { return static_cast<unsigned>(c - '0') < 10; }

enum class Scan { value, end, bad };

// The digits of a field and its sign as a number; bad when outside the
// 16-bit range (never wrapped).
inline Scan take_number(int number, bool negative, int16_t* value) {
    if (negative) number = -number;
    if (number < -32768 || number > 32767) return Scan::bad;
    *value = static_cast<int16_t>(number);
    return Scan::value;
}

// Eight bytes of the input buffer as one little-endian word.
inline uint64_t load8(const uint8_t* p) {
    uint64_t word;
    memcpy(&word, p, 8);
    return word;
}

// How many digits start at p (eight bytes readable there), at most
// `width`: a byte is a digit when its high nibble is 3 and stays 3 with 6
// added. A carry out of a byte only disturbs bytes after a non-digit.
inline int digit_run(const uint8_t* p, int width) {
    constexpr uint64_t high = 0xF0F0F0F0F0F0F0F0u, threes = 0x3030303030303030u;
    uint64_t word = load8(p);
    uint64_t other = ((word & high) ^ threes) | (((word + 0x0606060606060606u) & high) ^ threes);
    int run = __builtin_ctzll(other | uint64_t{1} << 63) >> 3;
    return run < width ? run : width;
}

// The number of a word of eight digit values, the first in its lowest byte,
// combined in pairs, fours and eights.
inline int eight_digits(uint64_t word) {
    word = (word * 2561) >> 8;                                       // 10 * 256 + 1
    word = ((word & 0x00FF00FF00FF00FFu) * 6553601) >> 16;           // 100 * 65536 + 1
    word = ((word & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;   // 10000 * 2^32 + 1
    return static_cast<int>(word);
}

// The value of `count` (1..6) digits at p: the digits moved to the top of
// the word behind zeros.
inline int digits_value(const uint8_t* p, int count) {
    return eight_digits((load8(p) & 0x0F0F0F0F0F0F0F0Fu) << (8 * (8 - count)));
}

// "%6d" one character at a time, wherever the input's buffer ends.
Scan scan_value_slow(Scanner& s, int16_t* value) {
    int c = next_char(s);
    while (is_space(c)) c = read_char(s);
    if (c == dos_eof) return Scan::end;
    bool negative = false;
    int width = 6;
    if (c == '-' || c == '+') {
        negative = c == '-';
        --width;
        c = read_char(s);
    }
    if (!is_digit(c)) {
        if (c != dos_eof) s.ahead = c;
        return Scan::bad;
    }
    int number = 0;
    for (;;) {
        number = number * 10 + (c - '0');
        if (--width == 0) break;
        c = read_char(s);
        if (!is_digit(c)) {
            if (c != dos_eof)
                s.ahead = c;
            else if (dos_ferror(s.file))
                return Scan::bad;   // cut short by a failed read
            break;
        }
    }
    return take_number(number, negative, value);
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

// "%6d": white space skipped, then an optional sign and digits, at most six
// characters in all; a field with no digit is bad text. Scanned in place in
// the input's buffer when the whole field and the character after it are
// there (that character is then simply left unread).
inline Scan scan_value(Scanner& s, int16_t* value) {
    if (s.ahead == none_ahead) {
        size_t ready;
        const uint8_t* start = dos_get_ready(s.file, &ready);
        const uint8_t* end = start + ready;
        const uint8_t* p = start;
        if (ready >= 8 && take_own_field(p, value) && !is_digit(p[6])) {
            dos_get_commit(s.file, 6);
            return Scan::value;
        }
        while (p < end && is_space(*p)) ++p;
        if (end - p >= 9) {   // the sign, and eight bytes after it
            bool negative = *p == '-';
            int width = 6;
            if (negative || *p == '+') {
                ++p;
                --width;
            }
            int count = digit_run(p, width);
            if (count == 0) {
                dos_get_commit(s.file, static_cast<size_t>(p - start));
                return Scan::bad;
            }
            int number = digits_value(p, count);
            dos_get_commit(s.file, static_cast<size_t>(p + count - start));
            return take_number(number, negative, value);
        }
        dos_get_commit(s.file, static_cast<size_t>(p - start));
    }
    return scan_value_slow(s, value);
}

// One record by the general scan: its values, each written as it is read,
// and then "%*c".
Scan scan_one_record(const AppConversion& c, Scanner& s, DosFile* output) {
    Scan result = Scan::value;
    for (int i = 0; i < c.values; ++i) {
        int16_t value;
        result = scan_value(s, &value);
        if (result != Scan::value) break;
        dos_write_word(output, value);
        // A last value that the end of the file follows at once is whole:
        // it is written, and the record ends with it.
        if (s.ended) break;
    }
    if (result == Scan::value) next_char(s);   // "%*c": the line end, whatever it is
    return result;
}

// Whole records of the program's own form read in place, each field by
// take_own_field and then "%*c" the character after the last, while the
// input's buffer holds them and the output's has room for their words
// (room for two bytes a byte, were the output translating line ends). No
// read meets the end or fails and no write is made, so neither file's
// indicators change and the scan's state stays as it was. Stops, with
// nothing taken of it, at a record that needs the general scan.
template <int N>
void scan_records(Scanner& s, DosFile* output) {
    if (s.ahead != none_ahead) return;
    size_t ready;
    const uint8_t* start = dos_get_ready(s.file, &ready);
    const uint8_t* end = start + ready;
    const uint8_t* p = start;
    // The record's fields, and the last one's eight bytes read.
    while (end - p >= static_cast<ptrdiff_t>(line_room(N)) && dos_put_free(output) >= 4 * N) {
        int16_t record[N];
        int i = 0;
        while (i < N && take_own_field(p + 6 * i, &record[i])) ++i;
        if (i < N || is_digit(p[6 * N])) break;
        dos_write_words(output, record, N);
        p += 6 * N + 1;   // "%*c": the byte after the last field
    }
    dos_get_commit(s.file, static_cast<size_t>(p - start));
}

void scan_whole_records(const AppConversion& c, Scanner& s, DosFile* output) {
    switch (c.values) {
        case 7: scan_records<7>(s, output); break;
        case 6: scan_records<6>(s, output); break;
        default: break;
    }
}

int text_to_binary(const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report) {
    Scanner s{input, none_ahead, false};
    while (!s.ended) {
        Scan result = scan_one_record(c, s, output);
        if (dos_ferror(input) || result == Scan::bad) {
            report(c.read_error);
            return -1;
        }
        if (dos_ferror(output)) {
            report(app_write_error);
            return -1;
        }
        if (result == Scan::end || s.ended) break;
        // Every record since the indicators were looked at: they are as they were.
        scan_whole_records(c, s, output);
    }
    return 0;
}

}   // namespace

int app_translate(const AppConversion& conversion, DosFile* input, DosFile* output, app_report_fn report) {
    int result = conversion.to_text ? binary_to_text(conversion, input, output, report)
                                    : text_to_binary(conversion, input, output, report);
    // What is still in the output's buffer can fail too.
    if (result == 0 && (dos_fflush(output) != 0 || dos_ferror(output))) {
        report(app_write_error);
        result = -1;
    }
    return result;
}
