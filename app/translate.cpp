// Record translation: binary instrument and page records <-> lines of "%6d"
// values. Memory for one record; the values pass through the two files'
// stream buffers (words and characters by their inline fast paths).
#include <cstdint>
#include <cstring>

#include "app/converter.h"
#include "platform/dos_crt.h"

const char app_write_error[] = "File write error.";

namespace {

// Two decimal digits at a time, as the two characters of a little-endian
// 16-bit word.
struct DigitPairs {
    uint16_t pair[100];
    constexpr DigitPairs() : pair() {
        for (int i = 0; i < 100; ++i)
            pair[i] = static_cast<uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
    }
};
constexpr DigitPairs digits;

// "%6d": right-aligned in six columns; -32768..-10000 fill all six. The six
// characters are made as one little-endian word: " ddddd", then the
// leading zeros blanked and the sign put before the first digit.
// Writes eight bytes at p; the field is the first six.
inline void put_value(char* p, int value) {
    uint32_t magnitude = static_cast<uint32_t>(value < 0 ? -value : value);   // at most 32768
    uint32_t high = magnitude / 100, low = magnitude % 100;
    uint64_t word = ' ' | uint64_t{'0' + high / 100} << 8 | uint64_t{digits.pair[high % 100]} << 16 |
                    uint64_t{digits.pair[low]} << 32;
    // The first digit's place, 1 for five digits .. 5 for one: the first
    // nonzero digit among the leading four.
    uint64_t nonzero = (word - 0x0000303030303000u) & 0x000000FFFFFFFF00u;
    int first = __builtin_ctzll(nonzero | uint64_t{1} << 40) >> 3;
    uint64_t lead = (uint64_t{1} << (8 * first)) - 1;              // the bytes before it
    word = (word & ~lead) | (0x2020202020202020u & lead);
    if (value < 0) word |= uint64_t{'-' ^ ' '} << (8 * (first - 1));   // ' ' becomes '-'
    memcpy(p, &word, 8);
}

int binary_to_text(const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report) {
    // One record's line, formatted in place in the output's buffer (with
    // room for the last field's eight-byte store), or in `line` when the
    // stream has no room to give.
    const size_t room = 6 * static_cast<size_t>(c.values) + 2;
    const size_t record_bytes = 2 * static_cast<size_t>(c.values);
    char line[6 * app_record_max + 2];
    while (!dos_feof(input)) {
        uint8_t* place = dos_put_room(output, room);
        char* start = place != nullptr ? reinterpret_cast<char*>(place) : line;
        char* p = start;
        size_t ready;
        const uint8_t* words = dos_get_ready(input, &ready);
        if (ready >= record_bytes) {
            // The whole record is in the input's buffer: taken from there.
            for (int i = 0; i < c.values; ++i, p += 6)
                put_value(p, static_cast<int16_t>(words[2 * i] | words[2 * i + 1] << 8));
            dos_get_commit(input, record_bytes);
        } else {
            for (int i = 0; i < c.values; ++i, p += 6) {
                // A word not wholly there (the end of the file, which drops
                // a lone last byte, or a failed read) is never written.
                int16_t value;
                if (!dos_read_word(input, &value)) break;
                put_value(p, value);
            }
        }
        size_t length = static_cast<size_t>(p - start);
        if (place != nullptr)
            dos_put_commit(output, length);
        else
            for (size_t i = 0; i < length; ++i) dos_fputc(line[i], output);
        dos_fputc('\n', output);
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
    int ahead;            // the character put back, or none_ahead
    bool ended;           // a read has met the end of the text (or failed)
};
constexpr int none_ahead = -2;

inline int read_char(Scanner& s) {
    int c = dos_fgetc(s.file);
    if (c == DOS_EOF) s.ended = true;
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

inline bool is_space(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool is_digit(int c) {
    return static_cast<unsigned>(c - '0') < 10;
}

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

// The value of `count` (1..6) digits at p: the digits moved to the top of
// the word behind zeros, then combined in pairs, fours and eights.
inline int digits_value(const uint8_t* p, int count) {
    uint64_t word = (load8(p) & 0x0F0F0F0F0F0F0F0Fu) << (8 * (8 - count));
    word = (word * 2561) >> 8;                                         // 10 * 256 + 1
    word = ((word & 0x00FF00FF00FF00FFu) * 6553601) >> 16;             // 100 * 65536 + 1
    word = ((word & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;     // 10000 * 2^32 + 1
    return static_cast<int>(word);
}

// "%6d" one character at a time, wherever the input's buffer ends.
Scan scan_value_slow(Scanner& s, int16_t* value) {
    int c = next_char(s);
    while (is_space(c)) c = read_char(s);
    if (c == DOS_EOF) return Scan::end;
    bool negative = false;
    int width = 6;
    if (c == '-' || c == '+') {
        negative = c == '-';
        --width;
        c = read_char(s);
    }
    if (!is_digit(c)) {
        if (c != DOS_EOF) s.ahead = c;
        return Scan::bad;
    }
    int number = 0;
    for (;;) {
        number = number * 10 + (c - '0');
        if (--width == 0) break;
        c = read_char(s);
        if (!is_digit(c)) {
            if (c != DOS_EOF) s.ahead = c;
            else if (dos_ferror(s.file)) return Scan::bad;   // cut short by a failed read
            break;
        }
    }
    return take_number(number, negative, value);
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

int text_to_binary(const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report) {
    Scanner s{input, none_ahead, false};
    while (!s.ended) {
        Scan result = Scan::value;
        for (int i = 0; i < c.values; ++i) {
            int16_t value;
            result = scan_value(s, &value);
            if (result != Scan::value) break;
            dos_write_word(output, value);
            // A last value that the end of the file follows at once is
            // whole: it is written, and the record ends with it.
            if (s.ended) break;
        }
        if (result == Scan::value) next_char(s);   // "%*c": the line end, whatever it is
        if (dos_ferror(input) || result == Scan::bad) {
            report(c.read_error);
            return -1;
        }
        if (dos_ferror(output)) {
            report(app_write_error);
            return -1;
        }
        if (result == Scan::end) break;
    }
    return 0;
}

}  // namespace

int app_translate(const AppConversion& conversion, DosFile* input, DosFile* output,
                  app_report_fn report) {
    int result = conversion.to_text ? binary_to_text(conversion, input, output, report)
                                    : text_to_binary(conversion, input, output, report);
    // What is still in the output's buffer can fail too.
    if (result == 0 && (dos_fflush(output) != 0 || dos_ferror(output))) {
        report(app_write_error);
        result = -1;
    }
    return result;
}
