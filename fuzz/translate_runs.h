// The translation run as the program runs it, from file to file, for the
// targets that check it: what reached the output, the result and the
// reports, with the host's reads and writes cut short or failing
// (io_faults.h); the fast path against the plain one; the "%6d" lines a
// binary must give.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/converter.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/io_faults.h"
#include "platform/dos_crt.h"

namespace fuzz {

using Bytes = std::vector<uint8_t>;

// The lines binary to text writes for these words, n to a line.
inline Bytes model_lines(const std::vector<int16_t>& words, int n) {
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

inline Bytes words_bytes(const std::vector<int16_t>& words) {
    Bytes bytes;
    for (int16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(w) >> 8));
    }
    return bytes;
}

using TranslateFn = int (*)(const AppConversion&, DosFile*, DosFile*, app_report_fn, AppBadText*);

inline std::vector<std::string> reports;
inline void keep_report(const char* text) { reports.emplace_back(text); }

// What one conversion from file to file came to.
struct Run {
    int result = 0;
    std::vector<std::string> reports;
    AppBadText bad;
    Bytes written;   // every byte that reached the output file
    long reads = 0, writes = 0;
};

struct Faults {
    size_t read_most = 0, write_most = 0;
    long fail_read = -1, fail_write = -1;
};

// One conversion as the program runs it, the output closed after it
// whatever its result, so that all the translation wrote reaches the file.
inline Run run(int item, const char* from, const char* to, TranslateFn translate = app_translate,
               const Faults& faults = {}) {
    const AppConversion& c = app_conversions[item];
    DosFile* input = dos_fopen(from, c.input_mode);
    DosFile* output = dos_fopen(to, c.output_mode);
    if (!input || !output) fuzz::fail("a scratch file would not open", from);
    fuzz::watch(input->fd, output->fd, faults.read_most, faults.write_most, faults.fail_read,
                faults.fail_write);
    reports.clear();
    Run r;
    r.result = translate(c, input, output, keep_report, &r.bad);
    bool closed = dos_fclose(output) == 0;
    dos_fclose(input);
    r.reports = reports;
    r.written = fuzz::io.written;
    r.reads = fuzz::io.reads;
    r.writes = fuzz::io.writes;
    fuzz::unwatch();
    if (r.result != 0 && r.result != -1) fuzz::fail("the translation gave neither 0 nor -1");
    if (r.reports.size() != (r.result == 0 ? 0u : 1u))
        fuzz::fail("the translation reported other than once for a stop", std::to_string(r.reports.size()));
    if (r.result == 0 && !closed && faults.fail_write < 0) fuzz::fail("the output would not close", to);
    return r;
}

inline bool same_bad(const AppBadText& a, const AppBadText& b) {
    return a.kind == b.kind && a.line == b.line && a.column == b.column && std::string(a.text) == b.text;
}

inline std::string shown(const Bytes& b) {
    std::string s;
    for (uint8_t c : b) {
        char hex[5];
        std::snprintf(hex, sizeof hex, c >= 32 && c < 127 ? "%c" : "<%02X>", c);
        s += hex;
        if (s.size() > 400) break;
    }
    return s;
}

// The fast path against the plain path: from text with every way of
// reading a line this machine has.
inline void fast_as_plain(int item, const char* from, const Run& plain, const std::string& what) {
    // Binary to text reads no line: the best way alone.
    std::vector<const char*> ways;
    if (app_conversions[item].to_text)
        ways.push_back(nullptr);
    else
        for (const char* const* way = app_line_scanners(); *way != nullptr; ++way) ways.push_back(*way);
    for (const char* way : ways) {
        app_force_line_scanner(way);
        Run fast = run(item, from, "FAST.OUT");
        if (fast.written != plain.written || fast.result != plain.result || fast.reports != plain.reports ||
            !same_bad(fast.bad, plain.bad))
            fail("the fast path differs from the plain one", std::string(way ? way : "best") + ": " + what);
    }
    app_force_line_scanner(nullptr);
}

// Most bytes a host call moves, from a byte of the input: a few bytes or
// multiples of 61 for a small file, coarser steps for a big one (a call for
// each byte of a big file would make one input take seconds).
inline size_t call_most(uint8_t b, size_t bytes) {
    if (bytes <= 4096) return b < 8 ? b + 1u : (b - 7u) * 61u;
    return (b + 1u) * 509u;
}

// Cut short, every call of the clean run's reads and writes failing in turn
// (or 16 spread over them): a prefix of the good output that ends at a
// record's end, with one message. `read_byte` and `write_byte` choose the
// calls' sizes (call_most) for an input of `input_bytes`.
inline void with_faults(int item, const char* from, size_t input_bytes, const Run& good, uint8_t read_byte,
                        uint8_t write_byte, const std::string& what) {
    size_t read_most = call_most(read_byte, input_bytes),
           write_most = call_most(write_byte, good.written.size());
    const AppConversion& c = app_conversions[item];
    Faults faults{read_most, write_most};
    Run cut = run(item, from, "CUT.OUT", app_translate, faults);
    if (cut.written != good.written || cut.result != good.result || cut.reports != good.reports)
        fuzz::fail("reads or writes cut short changed the translation", what);
    size_t record = c.to_text ? 0 : 2 * static_cast<size_t>(c.values);
    for (int side = 0; side < 2; ++side) {
        long calls = side == 0 ? cut.reads : cut.writes;
        long step = calls > 16 ? calls / 16 : 1;
        for (long k = 0; k < calls; k += step) {
            Faults failing = faults;
            (side == 0 ? failing.fail_read : failing.fail_write) = k;
            Run r = run(item, from, "FAIL.OUT", app_translate, failing);
            std::string where = what + (side == 0 ? ": read " : ": write ") + std::to_string(k);
            if (r.result != -1) fuzz::fail("a failed call passed as success", where);
            bool known = r.reports[0] == c.read_error || (side == 1 && r.reports[0] == app_write_error);
            if (!known || (side == 0 && r.reports[0] != c.read_error))
                fuzz::fail("a failed call was reported as another failure", where + ": " + r.reports[0]);
            bool prefix = r.written.size() <= good.written.size() &&
                          std::equal(r.written.begin(), r.written.end(), good.written.begin());
            bool whole =
                record != 0 ? r.written.size() % record == 0 : r.written.empty() || r.written.back() == '\n';
            if (!prefix || (side == 0 && !whole))
                fuzz::fail("a failed call left other than a good prefix", where + ": " + shown(r.written));
        }
    }
}

}   // namespace fuzz
