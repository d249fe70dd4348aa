// Record translation: binary instrument and page records <-> lines of "%6d"
// values. Memory for one record; each value passes through the two files'
// streams one at a time. This is the translation as the program defines
// it: the fast path (translate_fast.cpp) must give the same bytes, results
// and reports, and hands every record it does not take itself to the
// record steps here.
#include "app/converter.h"
#include "platform/dos_crt.h"

const char app_write_error[] = "File write error.";

namespace {

bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

enum class Scan { value, end, bad };

// A character of the text, counted where it stands. A UTF-8 character is
// one column: its continuation bytes count none.
int get(DosFile* input, AppTextPlace& at) {
    int c = dos_fgetc(input);
    at.last_line = at.line;
    at.last_column = at.column;
    if (c == '\n') {
        ++at.line;
        at.column = 1;
    } else if (c != dos_eof && (c & 0xC0) != 0x80) {
        ++at.column;
    }
    return c;
}

// The character read last goes back, and its count with it.
void unget(int c, DosFile* input, AppTextPlace& at) {
    if (c == dos_eof) return;
    dos_ungetc(c, input);
    at.line = at.last_line;
    at.column = at.last_column;
}

// Bad text, told where it stands: found only once the translation stops.
void tell_bad(AppTextPlace& at, AppBadKind kind, long line, long column, const char* text, int length) {
    if (at.bad == nullptr) return;
    at.bad->kind = kind;
    at.bad->line = line;
    at.bad->column = column;
    int n = length < static_cast<int>(sizeof at.bad->text) - 1 ? length
                                                               : static_cast<int>(sizeof at.bad->text) - 1;
    for (int i = 0; i < n; ++i) at.bad->text[i] = text[i];
    at.bad->text[n] = '\0';
    at.bad->length = n;
}

// The character c that is not a number, as it stands: a UTF-8 lead byte
// with the bytes that complete it.
void tell_not_a_number(int c, DosFile* input, AppTextPlace& at) {
    if (at.bad == nullptr) return;
    char text[4];
    int length = 0;
    // A continuation byte stands in the column of the character it is part of.
    long column = (c & 0xC0) == 0x80 && at.last_column > 1 ? at.last_column - 1 : at.last_column;
    long line = at.last_line;
    if (c != dos_eof) {
        text[length++] = static_cast<char>(c);
        int more = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
        for (; more > 0; --more) {
            int next = get(input, at);
            if (next == dos_eof || (next & 0xC0) != 0x80) break;
            text[length++] = static_cast<char>(next);
        }
    }
    tell_bad(at, AppBadKind::not_a_number, line, column, text, length);
}

// "%6d": white space (blanks, tabs, line ends) skipped, then an optional
// sign and digits, at most six characters in all; the character after a
// shorter number goes back to the stream. A field without a digit is bad
// text, and so is a number outside -32768..32767: a record's values are
// 16-bit words, and a wrapped one would write another number than the text
// holds.
Scan scan_field(DosFile* input, AppTextPlace& at, int16_t* value) {
    int c = get(input, at);
    while (is_space(c)) c = get(input, at);
    if (c == dos_eof) return Scan::end;
    char written[6];
    int length = 0;
    long line = at.last_line, column = at.last_column;
    bool negative = c == '-';
    int width = 6;
    if (c == '-' || c == '+') {
        written[length++] = static_cast<char>(c);
        --width;
        c = get(input, at);
    }
    if (!is_digit(c)) {
        if (!dos_ferror(input)) tell_not_a_number(c, input, at);
        return Scan::bad;
    }
    int number = 0;
    for (; width > 0 && is_digit(c); --width) {
        written[length++] = static_cast<char>(c);
        number = number * 10 + (c - '0');
        if (width > 1) c = get(input, at);
    }
    if (width > 0) {
        unget(c, input, at);
        if (dos_ferror(input)) return Scan::bad;   // cut short by a failed read
    }
    if (negative) number = -number;
    if (number < -32768 || number > 32767) {
        tell_bad(at, AppBadKind::out_of_range, line, column, written, length);
        return Scan::bad;
    }
    *value = static_cast<int16_t>(number);
    return Scan::value;
}

// The indicators after a record: a failure is reported once and ends the
// translation, for a read error would otherwise come back after every
// later record, and output after a failed write is lost anyway.
int after_record(const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report) {
    if (dos_ferror(input)) {
        report(c.read_error);
        return -1;
    }
    if (dos_ferror(output)) {
        report(app_write_error);
        return -1;
    }
    return 1;
}

// What is still in the output's buffer can fail too.
int finish(int result, DosFile* output, app_report_fn report) {
    if (result == 0 && (dos_fflush(output) != 0 || dos_ferror(output))) {
        report(app_write_error);
        return -1;
    }
    return result;
}

}   // namespace

int app_binary_record(const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report) {
    if (dos_feof(input)) return 0;
    int16_t record[app_record_max];
    int count = 0;
    // A word not wholly there (the end of the file, which drops a lone last
    // byte, or a failed read) is never written.
    while (count < c.values && dos_read_word(input, &record[count])) ++count;
    // A record cut short by a failed read is not written either: a stop
    // leaves the output at the last good line.
    if (dos_ferror(input)) return after_record(c, input, output, report);
    for (int i = 0; i < count; ++i) dos_fprintf(output, "%6d", record[i]);
    dos_fputc('\n', output);
    return after_record(c, input, output, report);
}

int app_text_record(const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report,
                    AppTextPlace& place) {
    if (dos_feof(input)) return 0;
    int16_t record[app_record_max];
    int count = 0;
    Scan result = Scan::value;
    while (count < c.values) {
        result = scan_field(input, place, &record[count]);
        if (result != Scan::value) break;
        ++count;
        // A last value that the end of the file follows at once is whole,
        // and the record ends with it.
        if (dos_feof(input)) break;
    }
    if (result == Scan::value) get(input, place);   // "%*c": the line end, whatever it is
    if (result == Scan::bad || dos_ferror(input)) {
        report(c.read_error);
        return -1;
    }
    // Written only when whole, or cut short by the end of the text: a stop
    // leaves the output at the last good record.
    for (int i = 0; i < count; ++i) dos_write_word(output, record[i]);
    if (dos_ferror(output)) {
        report(app_write_error);
        return -1;
    }
    return result == Scan::end ? 0 : 1;
}

int app_translate_plain(const AppConversion& conversion, DosFile* input, DosFile* output,
                        app_report_fn report, AppBadText* bad) {
    int step;
    if (conversion.to_text) {
        do step = app_binary_record(conversion, input, output, report);
        while (step > 0);
    } else {
        AppTextPlace place;
        place.bad = bad;
        do step = app_text_record(conversion, input, output, report, place);
        while (step > 0);
    }
    return finish(step, output, report);
}

int app_translate(const AppConversion& conversion, DosFile* input, DosFile* output, app_report_fn report,
                  AppBadText* bad) {
    return finish(app_translate_fast(conversion, input, output, report, bad), output, report);
}
