// The record translation on any text and any binary file, against a plain
// model of what it must do, with the fast path against the plain one and
// the host's reads and writes cut short or failing:
//  - text to binary: "%6d" over the text as text mode reads it (CR LF a line
//    end, Ctrl-Z the end), the character after every N-th value skipped;
//    the records up to the first bad field or the end, then one message and
//    a stop for bad text, never a value of the record that holds it;
//  - the fast path, with each way of reading a line this machine has, gives
//    the plain path's bytes, result, reports and place of bad text;
//  - the binary it wrote, turned back into text, is the "%6d" lines of
//    those values, and that text gives the same binary again;
//  - the input's bytes taken as a binary file give the "%6d" lines of its
//    whole words;
//  - reads and writes cut short change nothing; a read or a write that
//    fails, at any call, stops the translation with one message, and what
//    reached the output is then a prefix of the good output that ends at a
//    record's end.
//
// Input: a byte that places the stream buffer's end inside the text (the
// text is led by up to 64 KiB of blanks), a byte for the record kind,
// whether to lead and whether to cut the host's calls short (then a byte
// for the reads' and one for the writes' sizes); then the text.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/converter.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/translate_runs.h"
#include "mxwin.h"
#include "platform/dos_crt.h"
#include "platform/sim/sim.h"

namespace {

using fuzz::Bytes;
using fuzz::Run;

constexpr size_t stream_buffer = 64 * 1024;   // the DOS runtime's stream buffer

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

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 16384) return 0;
    fuzz::scratch();
    Sim sim;
    runtime_reset();
    app_reset();
    int boundary = data[0];
    bool page = data[1] & 1, lead = data[1] & 2, cut = data[1] & 4;
    size_t skip = 2;
    uint8_t read_byte = 0, write_byte = 0;
    if (cut) {
        if (size < 4) return 0;
        read_byte = data[2];
        write_byte = data[3];
        skip = 4;
    }
    int n = page ? 6 : 7;
    int to_text = page ? 1 : 0, to_binary = page ? 3 : 2;
    Bytes text(data + skip, data + size);

    Bytes file;
    if (lead) file.assign(stream_buffer - static_cast<size_t>(boundary), ' ');
    file.insert(file.end(), text.begin(), text.end());
    fuzz::write_file("IN.ASC", file.data(), file.size());

    // Text to binary.
    // Blanks before the text are skipped like any white space before a value.
    Scanned expected = model_scan(text_mode(text), n);
    Run plain = fuzz::run(to_binary, "IN.ASC", "PLAIN.PRN", app_translate_plain);
    if (plain.result != (expected.bad ? -1 : 0))
        fuzz::fail(expected.bad ? "bad text was not reported" : "good text was reported bad",
                   fuzz::shown(text));
    if (plain.written != fuzz::words_bytes(expected.values))
        fuzz::fail("text to binary wrote other values than the text holds", fuzz::shown(text));
    fuzz::fast_as_plain(to_binary, "IN.ASC", plain, fuzz::shown(text));
    Bytes binary = plain.written;
    fuzz::write_file("OUT.PRN", binary.data(), binary.size());

    // And back: the lines of those values, which give the same binary.
    Run lines = fuzz::run(to_text, "OUT.PRN", "BACK.ASC");
    if (lines.result != 0) fuzz::fail("a written binary did not translate");
    if (lines.written != fuzz::model_lines(expected.values, n))
        fuzz::fail("binary to text wrote other lines", fuzz::shown(lines.written));
    fuzz::write_file("BACK.ASC", lines.written.data(), lines.written.size());
    Run again = fuzz::run(to_binary, "BACK.ASC", "AGAIN.PRN");
    if (again.result != 0) fuzz::fail("the program's own text was refused");
    if (again.written != binary) fuzz::fail("the program's own text gave another binary");

    // The input's own bytes as a binary file: its whole words, a lone last
    // byte dropped.
    fuzz::write_file("IN.PRN", text.data(), text.size());
    Run own = fuzz::run(to_text, "IN.PRN", "IN2.ASC", app_translate_plain);
    std::vector<int16_t> words;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        words.push_back(static_cast<int16_t>(static_cast<uint16_t>(text[i] | text[i + 1] << 8)));
    if (own.result != 0) fuzz::fail("a binary file did not translate");
    if (own.written != fuzz::model_lines(words, n)) fuzz::fail("binary to text wrote other lines");
    fuzz::fast_as_plain(to_text, "IN.PRN", own, "binary of " + std::to_string(text.size()) + " bytes");

    if (cut) {
        fuzz::with_faults(to_binary, "IN.ASC", file.size(), plain, read_byte, write_byte,
                          "text " + fuzz::shown(text));
        fuzz::with_faults(to_text, "IN.PRN", text.size(), own, read_byte, write_byte, "binary");
    }

    runtime_reset();
    app_reset();
    return 0;
}
