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

// "%6d": white space (blanks, tabs, line ends) skipped, then an optional
// sign and digits, at most six characters in all; the character after a
// shorter number goes back to the stream. A field without a digit is bad
// text, and so is a number outside -32768..32767: a record's values are
// 16-bit words, and a wrapped one would write another number than the text
// holds.
Scan scan_field(DosFile* input, int16_t* value) {
    int c = dos_fgetc(input);
    while (is_space(c)) c = dos_fgetc(input);
    if (c == dos_eof) return Scan::end;
    bool negative = c == '-';
    int width = 6;
    if (c == '-' || c == '+') {
        --width;
        c = dos_fgetc(input);
    }
    if (!is_digit(c)) {
        dos_ungetc(c, input);
        return Scan::bad;
    }
    int number = 0;
    for (; width > 0 && is_digit(c); --width) {
        number = number * 10 + (c - '0');
        if (width > 1) c = dos_fgetc(input);
    }
    if (width > 0) {
        if (c != dos_eof) dos_ungetc(c, input);
        if (dos_ferror(input)) return Scan::bad;   // cut short by a failed read
    }
    if (negative) number = -number;
    if (number < -32768 || number > 32767) return Scan::bad;
    *value = static_cast<int16_t>(number);
    return Scan::value;
}

// The indicators after a record: a failure is reported once and ends the
// translation, for a read error would otherwise come back after every
// later record, and output after a failed write is lost anyway.
int after_record(const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report, bool bad) {
    if (bad || dos_ferror(input)) {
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
    for (int i = 0; i < c.values; ++i) {
        // A word not wholly there (the end of the file, which drops a lone
        // last byte, or a failed read) is never written.
        if (!dos_read_word(input, &record[i])) break;
        dos_fprintf(output, "%6d", record[i]);
    }
    dos_fputc('\n', output);
    return after_record(c, input, output, report, false);
}

int app_text_record(const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report) {
    if (dos_feof(input)) return 0;
    int16_t record[app_record_max];
    Scan result = Scan::value;
    for (int i = 0; i < c.values; ++i) {
        result = scan_field(input, &record[i]);
        if (result != Scan::value) break;
        dos_write_word(output, record[i]);
        // A last value that the end of the file follows at once is whole:
        // it is written, and the record ends with it.
        if (dos_feof(input)) break;
    }
    if (result == Scan::value) dos_fgetc(input);   // "%*c": the line end, whatever it is
    int step = after_record(c, input, output, report, result == Scan::bad);
    return step > 0 && result == Scan::end ? 0 : step;
}

int app_translate_plain(const AppConversion& conversion, DosFile* input, DosFile* output,
                        app_report_fn report) {
    auto record = conversion.to_text ? app_binary_record : app_text_record;
    int step;
    do step = record(conversion, input, output, report);
    while (step > 0);
    return finish(step, output, report);
}

int app_translate(const AppConversion& conversion, DosFile* input, DosFile* output, app_report_fn report) {
    return finish(app_translate_fast(conversion, input, output, report), output, report);
}
