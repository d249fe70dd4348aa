// Record translation: binary instrument and page records <-> lines of "%6d"
// values. No memory but one value; each value passes through the two
// files' stream buffers by their inline fast paths.
#include <cstring>

#include "app/converter.h"
#include "platform/dos_crt.h"

const char app_write_error[] = "File write error.";

namespace {

// "%6d": right-aligned in six columns; -32768..-10000 fill all six.
inline char* put_value(char* p, int value) {
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    char* end = p + 6;
    char* q = end;
    do {
        *--q = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--q = '-';
    while (q > p) *--q = ' ';
    return end;
}

int binary_to_text(const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report) {
    char field[6];
    while (!dos_feof(input)) {
        for (int i = 0; i < c.values; ++i) {
            // A word not wholly there (the end of the file, which drops a
            // lone last byte, or a failed read) is never written.
            int16_t value;
            if (!dos_read_word(input, &value)) break;
            put_value(field, value);
            for (char ch : field) dos_fputc(ch, output);
        }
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
};
constexpr int none_ahead = -2;

inline int next_char(Scanner& s) {
    if (s.ahead != none_ahead) {
        int c = s.ahead;
        s.ahead = none_ahead;
        return c;
    }
    return dos_fgetc(s.file);
}

inline bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

enum class Scan { value, end, bad };

// "%6d": white space skipped, then an optional sign and digits, at most six
// characters in all. A number outside the 16-bit range is bad text, never
// wrapped; so is a field with no digit.
inline Scan scan_value(Scanner& s, int16_t* value) {
    int c = next_char(s);
    while (is_space(c)) c = dos_fgetc(s.file);
    if (c == DOS_EOF) return Scan::end;
    bool negative = false;
    int width = 6;
    if (c == '-' || c == '+') {
        negative = c == '-';
        --width;
        c = dos_fgetc(s.file);
    }
    if (c < '0' || c > '9') {
        if (c != DOS_EOF) s.ahead = c;
        return Scan::bad;
    }
    long number = 0;
    while (width > 0 && c >= '0' && c <= '9') {
        number = number * 10 + (c - '0');
        --width;
        if (width > 0) c = dos_fgetc(s.file);
    }
    if (width > 0 && c != DOS_EOF) s.ahead = c;
    if (c == DOS_EOF && dos_ferror(s.file)) return Scan::bad;   // cut short by a failed read
    if (negative) number = -number;
    if (number < -32768 || number > 32767) return Scan::bad;
    *value = static_cast<int16_t>(number);
    return Scan::value;
}

int text_to_binary(const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report) {
    Scanner s{input, none_ahead};
    while (!dos_feof(input) || s.ahead != none_ahead) {
        Scan result = Scan::value;
        for (int i = 0; i < c.values; ++i) {
            int16_t value;
            result = scan_value(s, &value);
            if (result != Scan::value) break;
            dos_write_word(output, value);
            // A last value that the end of the file follows at once is
            // whole: it is written, and the record ends with it.
            if (dos_feof(input) && s.ahead == none_ahead) break;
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
