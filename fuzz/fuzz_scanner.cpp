// The record translation on any text and any binary file, against a plain
// model of what it must do:
//  - text to binary: "%6d" over the text as text mode reads it (CR LF a line
//    end, Ctrl-Z the end), the character after every N-th value skipped;
//    the records up to the first bad field or the end, then one message and
//    a stop for bad text, never a value of the record that holds it;
//  - the binary it wrote, turned back into text, is the "%6d" lines of
//    those values, and that text gives the same binary again;
//  - the input's bytes taken as a binary file give the "%6d" lines of its
//    whole words.
//
// Input: a byte that places the stream buffer's end inside the text (the
// text is led by up to 64 KiB of blanks), a byte for the record kind and
// whether to lead; then the text.
#include <memory>

#include "app/app.h"
#include "app/converter.h"
#include "fuzz/fuzz_support.h"
#include "mxwin.h"
#include "platform/dos_crt.h"
#include "platform/sim/sim.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t stream_buffer = 64 * 1024;   // the DOS runtime's stream buffer

int reports = 0;
void count_report(const char*) { ++reports; }

// What a text-mode stream gives: the bytes up to the first Ctrl-Z, each CR
// LF as one LF.
Bytes text_mode(const Bytes& raw) {
    Bytes text;
    for (size_t i = 0; i < raw.size() && raw[i] != 0x1A; ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text.push_back(raw[i]);
    }
    return text;
}

bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The values the scan takes, and whether it met bad text.
struct Scanned {
    std::vector<int16_t> values;
    bool bad = false;
};

Scanned model_scan(const Bytes& text, int n) {
    Scanned out;
    size_t at = 0;
    int ahead = -2;
    bool ended = false;
    auto get = [&]() -> int {
        if (at < text.size()) return text[at++];
        ended = true;
        return -1;
    };
    auto next = [&]() -> int {
        if (ahead == -2) return get();
        int c = ahead;
        ahead = -2;
        return c;
    };
    while (!ended) {
        // A record is written whole, or cut short by the end of the text.
        size_t record_start = out.values.size();
        auto bad = [&]() {
            out.values.resize(record_start);
            out.bad = true;
            return out;
        };
        for (int i = 0; i < n; ++i) {
            int c = next();
            while (is_space(c)) c = get();
            if (c < 0) return out;
            bool negative = c == '-';
            int width = 6;
            if (c == '-' || c == '+') {
                --width;
                c = get();
            }
            if (!is_digit(c)) return bad();
            int number = 0;
            for (;;) {
                number = number * 10 + (c - '0');
                if (--width == 0) break;
                c = get();
                if (!is_digit(c)) {
                    if (c >= 0) ahead = c;
                    break;
                }
            }
            if (negative) number = -number;
            if (number < -32768 || number > 32767) return bad();
            out.values.push_back(static_cast<int16_t>(number));
            if (ended) return out;
        }
        next();   // "%*c"
    }
    return out;
}

// The lines binary to text writes for these words, n to a line.
Bytes model_lines(const std::vector<int16_t>& words, int n) {
    Bytes text;
    char field[8];
    size_t lines = words.size() / static_cast<size_t>(n) + 1;
    for (size_t line = 0; line < lines; ++line) {
        for (size_t i = line * static_cast<size_t>(n);
             i < words.size() && i < (line + 1) * static_cast<size_t>(n); ++i) {
            std::snprintf(field, sizeof field, "%6d", words[i]);
            text.insert(text.end(), field, field + 6);
        }
        text.push_back('\r');
        text.push_back('\n');
    }
    return text;
}

Bytes words_bytes(const std::vector<int16_t>& words) {
    Bytes bytes;
    for (int16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(w) >> 8));
    }
    return bytes;
}

// One conversion from file to file, as the program runs it: its result,
// with the report count checked against it.
int translate(int item, const char* from, const char* to) {
    const AppConversion& c = app_conversions[item];
    DosFile* input = dos_fopen(from, c.input_mode);
    DosFile* output = dos_fopen(to, c.output_mode);
    if (!input || !output) fuzz::fail("a scratch file would not open", from);
    reports = 0;
    int result = app_translate(c, input, output, count_report);
    if (dos_fclose(output) != 0) fuzz::fail("the output would not close", to);
    dos_fclose(input);
    if (result != 0 && result != -1) fuzz::fail("the translation gave neither 0 nor -1");
    if (reports != (result == 0 ? 0 : 1))
        fuzz::fail("the translation reported other than once for a stop", std::to_string(reports));
    return result;
}

std::string shown(const Bytes& b) {
    std::string s;
    for (uint8_t c : b) {
        char hex[5];
        std::snprintf(hex, sizeof hex, c >= 32 && c < 127 ? "%c" : "<%02X>", c);
        s += hex;
        if (s.size() > 400) break;
    }
    return s;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 16384) return 0;
    fuzz::scratch();
    Sim sim;
    runtime_reset();
    app_reset();
    int boundary = data[0];
    bool page = data[1] & 1, lead = data[1] & 2;
    int n = page ? 6 : 7;
    Bytes text(data + 2, data + size);

    Bytes file;
    if (lead) file.assign(stream_buffer - static_cast<size_t>(boundary), ' ');
    file.insert(file.end(), text.begin(), text.end());
    fuzz::write_file("IN.ASC", file.data(), file.size());

    // Text to binary.
    // Blanks before the text are skipped like any white space before a value.
    Scanned expected = model_scan(text_mode(text), n);
    int result = translate(page ? 3 : 2, "IN.ASC", "OUT.PRN");
    Bytes binary = fuzz::read_file("OUT.PRN");
    if (result != (expected.bad ? -1 : 0))
        fuzz::fail(expected.bad ? "bad text was not reported" : "good text was reported bad", shown(text));
    if (binary != words_bytes(expected.values))
        fuzz::fail("text to binary wrote other values than the text holds", shown(text));

    // And back: the lines of those values, which give the same binary.
    if (translate(page ? 1 : 0, "OUT.PRN", "BACK.ASC") != 0) fuzz::fail("a written binary did not translate");
    Bytes lines = fuzz::read_file("BACK.ASC");
    if (lines != model_lines(expected.values, n))
        fuzz::fail("binary to text wrote other lines", shown(lines));
    if (translate(page ? 3 : 2, "BACK.ASC", "AGAIN.PRN") != 0)
        fuzz::fail("the program's own text was refused");
    if (fuzz::read_file("AGAIN.PRN") != binary) fuzz::fail("the program's own text gave another binary");

    // The input's own bytes as a binary file: its whole words, a lone last
    // byte dropped.
    fuzz::write_file("IN.PRN", text.data(), text.size());
    if (translate(page ? 1 : 0, "IN.PRN", "IN2.ASC") != 0) fuzz::fail("a binary file did not translate");
    std::vector<int16_t> words;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        words.push_back(static_cast<int16_t>(static_cast<uint16_t>(text[i] | text[i + 1] << 8)));
    if (fuzz::read_file("IN2.ASC") != model_lines(words, n)) fuzz::fail("binary to text wrote other lines");

    runtime_reset();
    app_reset();
    return 0;
}
