// The record translation in both directions, byte for byte, on the
// emulated DOS streams.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/converter.h"
#include "platform/dos_crt.h"
#include "tests/support/app_run.h"
#include "tests/support/cases.h"
#include "tests/support/host_write_fault.h"

namespace {

std::vector<std::string> reports;
void record_report(const char* text) { reports.emplace_back(text); }

struct Outcome {
    std::string output;
    int result;
    std::vector<std::string> reports;
    AppBadText bad;
};

using TranslateFn = int (*)(const AppConversion&, DosFile*, DosFile*, app_report_fn, AppBadText*);

// An output name for run(): OUT, where every write fails as on a full disk.
const char full_disk[] = "<full disk>";

class Translate : public ::testing::Test {
protected:
    ScratchDir dir;
    Sim sim;

    // `input` through conversion `item` with the program's own open modes.
    Outcome run(int item, const std::string& input, const char* output_name = "OUT",
                TranslateFn translate = app_translate) {
        write_file("IN", input);
        return run_file(item, "IN", output_name, translate);
    }

    Outcome run_file(int item, const char* input_name, const char* output_name, TranslateFn translate) {
        const AppConversion& c = app_conversions[item];
        reports.clear();
        bool disk_full = strcmp(output_name, full_disk) == 0;
        if (disk_full) output_name = "OUT";
        DosFile* in = dos_fopen(input_name, c.input_mode);
        DosFile* out = dos_fopen(output_name, c.output_mode);
        EXPECT_NE(in, nullptr);
        EXPECT_NE(out, nullptr);
        if (in == nullptr || out == nullptr) return {"", -99, {}};
        AppBadText bad;
        int result;
        {
            HostWriteFault full(disk_full ? out->fd : -1, 0, ENOSPC, 1 << 30);
            result = translate(c, in, out, record_report, &bad);
            dos_fcloseall();
        }
        return {read_file(output_name), result, reports, bad};
    }
};

std::string bytes_of(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

TEST_F(Translate, BinaryToTextByteExact) {
    struct Case {
        const char* what;
        int item;
        std::string input;
        std::string text;
    };
    const std::string seven = words({1, 2, 3, 4, 5, 6, 7});
    const std::string line7 = "     1     2     3     4     5     6     7\r\n";
    const Case cases[] = {
        {"empty input: one empty line", 0, "", "\r\n"},
        {"28 bytes: two lines and an empty one", 0, seven + seven, line7 + line7 + "\r\n"},
        {"30 bytes: a last line of one value", 0, seven + seven + words({-1}), line7 + line7 + "    -1\r\n"},
        {"31 bytes: the lone byte dropped", 0, seven + seven + words({-1}) + "x",
         line7 + line7 + "    -1\r\n"},
        {"0 as five blanks and 0; -32768 touching", 0, words({0, -32768, -32768, 32767, -10000, -9999, 10}),
         "     0-32768-32768 32767-10000 -9999    10\r\n\r\n"},
        {"page line of 36 characters", 1, words({1, -2, 300, -4000, 32767, -32768}),
         "     1    -2   300 -4000 32767-32768\r\n\r\n"},
        {"a page file ending inside a record", 1, words({1, 2, 3, 4, 5, 6, 7, 8}),
         "     1     2     3     4     5     6\r\n     7     8\r\n"},
    };
    for_each_case(cases, [&](const Case& c) {
        Outcome o = run(c.item, c.input);
        EXPECT_EQ(o.output, c.text);
        EXPECT_EQ(o.result, 0);
        EXPECT_TRUE(o.reports.empty());
    });
}

TEST_F(Translate, TextToBinary) {
    struct Case {
        const char* what;
        int item;
        std::string text;
        std::string binary;
    };
    const std::string seven = words({1, 2, 3, 4, 5, 6, 7});
    const Case cases[] = {
        {"one record a line", 2, "     1     2     3     4     5     6     7\r\n", seven},
        {"touching values", 2, "     0-32768-32768 32767-10000 -9999    10\r\n",
         words({0, -32768, -32768, 32767, -10000, -9999, 10})},
        {"all values on one line", 2, "1 2 3 4 5 6 7 1 2 3 4 5 6 7\r\n", seven + seven},
        {"LF-only line ends", 2, "1 2 3 4 5 6 7\n1 2 3 4 5 6 7\n", seven + seven},
        {"tabs and a plus sign", 2, "1\t2\t+3\t4 \t 5\t6\t7\n", seven},
        {"Ctrl-Z ends the text", 2, "1 2 3 4 5 6 7\r\n\x1A 9 9 9 9 9 9 9\r\n", seven},
        {"Ctrl-Z in the middle of a record", 3, "1 2 3\x1A 4 5 6\r\n", words({1, 2, 3})},
        {"empty text", 2, "", ""},
        {"the program's empty last line", 2, "\r\n", ""},
        {"a short last line gives its values", 3, "     1     2\r\n", words({1, 2})},
        {"a last value with no line end is kept", 3, "1 2 3 4 5 6\r\n7 8", words({1, 2, 3, 4, 5, 6, 7, 8})},
        {"a six-character last value with no line end", 3, "-32768", words({-32768})},
        {"page records of six", 3, "1 2 3 4 5 6\r\n7 8 9 10 11 12\r\n",
         words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
    };
    for_each_case(cases, [&](const Case& c) {
        Outcome o = run(c.item, c.text);
        EXPECT_EQ(o.output, c.binary);
        EXPECT_EQ(o.result, 0);
        EXPECT_TRUE(o.reports.empty());
    });
}

// Every 16-bit value, against the C library's own "%6d", both ways, in
// records of both kinds (which cross the streams' buffer ends anywhere),
// by every way this machine runs; twice, from two first values, so that
// every value also lies away from the buffers' ends, where whole records
// are formatted in place.
TEST_F(Translate, EveryValueAsPrintfWritesIt) {
    for (const char* const* way = app_line_scanners(); *way != nullptr; ++way)
        for (int kind = 0; kind < 2; ++kind)
            for (int first : {-32768, 1000}) {
                ASSERT_TRUE(app_force_line_scanner(*way));
                int n = app_conversions[kind].values;
                std::string binary, text;
                char field[16];
                for (int i = 0; i < 65536; ++i) {
                    int v = static_cast<int16_t>(first + i);
                    binary += static_cast<char>(v & 0xFF);
                    binary += static_cast<char>((v >> 8) & 0xFF);
                    snprintf(field, sizeof field, "%6d", v);
                    text += field;
                    if (i % n == n - 1) text += "\r\n";
                }
                // 65536 values: a last short line's end, or the empty line after whole records.
                text += "\r\n";
                Outcome o = run(kind, binary);
                EXPECT_EQ(o.output, text) << *way << ", kind " << kind << ", from " << first;
                Outcome back = run(kind + 2, o.output);
                EXPECT_EQ(back.output, binary) << *way << ", kind " << kind << ", from " << first;
            }
    app_force_line_scanner(nullptr);
}

// Bad text stops the translation at once with the conversion's read-error
// text; the output ends with the last good record, and the translation
// tells where the bad value stands and what is wrong with it.
TEST_F(Translate, BadTextStopsWithTheReadError) {
    struct Case {
        const char* what;
        int item;
        std::string text;
        std::string binary;
        AppBadKind kind;
        long line, column;
        const char* written;
    };
    const std::string seven = words({1, 2, 3, 4, 5, 6, 7}), six = words({1, 2, 3, 4, 5, 6});
    std::string own_lines;
    for (int i = 0; i < 3000; ++i) own_lines += "     1     2     3     4     5     6     7\r\n";
    std::string sevens;
    for (int i = 0; i < 3000; ++i) sevens += seven;
    const AppBadKind nan = AppBadKind::not_a_number, range = AppBadKind::out_of_range;
    const Case cases[] = {
        {"a letter", 2, "1 2 3 x 5 6 7\r\n1 2 3 4 5 6 7\r\n", "", nan, 1, 7, "x"},
        {"a letter in the second record", 2, "1 2 3 4 5 6 7\r\n1 2 3 x\r\n", seven, nan, 2, 7, "x"},
        {"a sign alone", 3, "1 - 3\r\n", "", nan, 1, 4, " "},
        {"a sign at the end of the text", 3, "1 -", "", nan, 1, 4, ""},
        {"above 32767", 2, "1 32768\r\n", "", range, 1, 3, "32768"},
        {"below -32768", 3, "-32769\r\n", "", range, 1, 1, "-32769"},
        {"six digits", 3, "123456\r\n", "", range, 1, 1, "123456"},
        {"seven digits", 3, "1 2 3 4 5 6\r\n5 1234567\r\n", six, range, 2, 3, "123456"},
        {"LF line ends, a tab, a plus sign", 2, "1\t2 3 4 5 6 7\n\t+40000", seven, range, 2, 2, "+40000"},
        {"a lone CR ends no line", 3, "1 2\r3 x", "", nan, 1, 7, "x"},
        {"a UTF-8 character", 2, "1 2 3 4 5 6 7\r\n1 \xC3\xA9 2", seven, nan, 2, 3, "\xC3\xA9"},
        {"after lines of the program's own form", 2, own_lines + "     1     x\r\n", sevens, nan, 3001, 12,
         "x"},
    };
    for_each_case(cases, [&](const Case& c) {
        for (TranslateFn translate : {app_translate, app_translate_plain}) {
            std::string what = std::string(c.what) + (translate == app_translate ? "" : " (plain)");
            Outcome o = run(c.item, c.text, "OUT", translate);
            EXPECT_EQ(o.output, c.binary) << what;
            EXPECT_EQ(o.result, -1) << what;
            ASSERT_EQ(o.reports.size(), 1u) << what;
            EXPECT_EQ(o.reports[0], app_conversions[c.item].read_error) << what;
            EXPECT_EQ(o.bad.kind, c.kind) << what;
            EXPECT_EQ(o.bad.line, c.line) << what;
            EXPECT_EQ(o.bad.column, c.column) << what;
            EXPECT_STREQ(o.bad.text, c.written) << what;
        }
    });
    EXPECT_STREQ(app_conversions[2].read_error, "Instrument file read error.");
    EXPECT_STREQ(app_conversions[3].read_error, "Page file read error.");
}

// What "%6d" and "%*c" make of a text, by the C library's own fscanf: the
// text as a text-mode stream gives it (up to a Ctrl-Z, CR LF as LF), n
// values and then one character skipped, a last value that the end
// follows at once kept; the words, and whether bad text stopped it.
struct Scanned {
    std::string binary;
    bool bad = false;
};

Scanned scanned_by_fscanf(const std::string& text, int n) {
    std::string stream;
    for (size_t i = 0; i < text.size() && text[i] != '\x1A'; ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) stream += text[i];
    Scanned out;
    if (stream.empty()) return out;
    FILE* f = fmemopen(stream.data(), stream.size(), "r");
    while (f != nullptr && !feof(f)) {
        std::string record;
        int i = 0;
        for (; i < n; ++i) {
            int v;
            int got = fscanf(f, "%6d", &v);
            if (got == EOF) break;
            if (got != 1 || v < -32768 || v > 32767) {
                out.bad = true;
                break;
            }
            record += words({v});
            if (feof(f)) break;
        }
        // A record is written whole, or cut short by the end of the text.
        if (!out.bad) out.binary += record;
        if (i < n) break;
        fgetc(f);
    }
    if (f != nullptr) fclose(f);
    return out;
}

// Lines of each kind the scan must tell apart: the program's own form and
// the odd cases around it.
const char* const odd_lines[] = {
    "     1     2     3     4     5     6     7\r\n",
    " 12345-32768-32768 32767-10000 -9999    10\r\n",
    "     0    -1     9   -99   100  -999  1000\r\n",
    "     1     2    x3     4     5     6     7\r\n",   // a bad character
    "     1 32768     3     4     5     6     7\r\n",   // out of range
    "     1-32769     3     4     5     6     7\r\n",
    "     1123456     3     4     5     6     7\r\n",         // digits touching a field
    "     1     2     3     4     5     6     78\r\n",        // and the record's last
    "     1012345     3     4     5     6     7\r\n",         // a field of six digits
    "     1    -0 -0001  - 12    +5     6     7\r\n",         // odd signs
    "     1     2  0042 00005     5     6     7\r\n",         // leading zeros
    "     1\t    2    +3     4     5     6     7\r\n",        // a tab, a plus sign
    "     1     2     3\x1A    4     5     6     7\r\n",      // Ctrl-Z ends the text
    "     1     2\r    3     4     5     6     7\r\n",        // a lone CR
    "     1     2     3     4     5     6     7     8\r\n",   // more values than a record
    "\r\n     1     2     3     4     5     6     7\n",       // an empty line, a bare LF
    "     1    - 5     3     4     5     6     7\r\n",        // a sign alone
    "          1     2     3     4     5     6     7\r\n",    // more than six blanks
    "     1   1 2     3     4     5     6     7\r\n",         // a blank between digits
    "     1  --12     3     4     5     6     7\r\n",         // two signs
    "     1   12-     3     4     5     6     7\r\n",         // a sign after the digits
    "     1 99999-99999     3     4     5     6     7\r\n",   // five digits out of range
    ("     1  \xB5\xC0"
     "12     3     4     5     6     7\r\n"),              // bytes above 127
    "     1     2     3     4     5     6     7\r\r\n",    // CR CR LF
    "     1     2     3     4     5     6   -32768\r\n",   // a long last field
    "     1           3     4     5     6     7\r\n",      // a field of blanks only
    "     1     -     3     4     5     6     7\r\n",      // a sign and no digit
};

// Lines of the program's own form up to just before the stream buffer's end.
std::string own_lines_before_buffer_end() {
    std::string filler;
    for (int i = 0; filler.size() < 65536 - 60; ++i) {
        char line[96];   // room for any int in each field
        snprintf(line, sizeof line, "%6d%6d%6d%6d%6d%6d%6d\r\n", i, -i, i * 7, 32767 - i, -32768 + i, i % 100,
                 -(i % 1000));
        filler += line;
    }
    return filler;
}

// The scan in place, whole records at a time, against the C library's
// scan, with a line of each kind lying across the stream buffer's end at
// every place: the fields of the program's own form read in place, and
// anything else handed to the general scan with nothing taken of it.
TEST_F(Translate, ScanAcrossTheBufferEndAsFscanfScans) {
    const std::string filler = own_lines_before_buffer_end();
    for (int item : {2, 3}) {
        int n = app_conversions[item].values;
        for (const char* line : odd_lines) {
            for (size_t shift = 0; shift < 50; shift += item == 2 ? 1 : 3) {
                std::string text = std::string(shift, ' ') + filler + line + filler.substr(0, 450) + "\r\n";
                Scanned expected = scanned_by_fscanf(text, n);
                // Every way of reading a line that this machine has: the best
                // at every place, the others at every fourth (where the
                // buffer ends is no business of theirs).
                for (const char* const* scanner = app_line_scanners(); *scanner != nullptr; ++scanner) {
                    if (scanner != app_line_scanners() && shift % 4 != 0) continue;
                    ASSERT_TRUE(app_force_line_scanner(*scanner));
                    Outcome o = run(item, text);
                    std::string where = std::string(*scanner) + ", item " + std::to_string(item) +
                                        ", shift " + std::to_string(shift) + ", line " + line;
                    ASSERT_EQ(o.result, expected.bad ? -1 : 0) << where;
                    ASSERT_EQ(o.reports.size(), expected.bad ? 1u : 0u) << where;
                    ASSERT_EQ(o.output, expected.binary) << where;
                }
            }
        }
    }
    app_force_line_scanner(nullptr);
}

// A field not of the program's own form in every field of each of the
// first lines, which the line readers take several at a time: read as the
// plain path reads it, in records of both sizes, by every way of reading
// a line.
TEST_F(Translate, EveryFieldOfTheFirstLinesIsChecked) {
    const char* const bad_fields[] = {"  1x23", " 32768", "  1 23", "   12-", "-    5"};
    std::mt19937 gen(6);
    for (int item : {2, 3}) {
        int n = app_conversions[item].values;
        std::vector<std::string> fields;
        for (int i = 0; i < 9 * n; ++i) {
            char field[8];
            snprintf(field, sizeof field, "%6d", static_cast<int16_t>(gen()));
            fields.push_back(field);
        }
        for (int at = 0; at < 8 * n; ++at)
            for (const char* bad : bad_fields) {
                std::string text;
                for (int i = 0; i < 9 * n; ++i)
                    text += (i == at ? bad : fields[i]) + (i % n == n - 1 ? "\r\n" : "");
                write_file("IN", text);
                Outcome plain = run_file(item, "IN", "OUT", app_translate_plain);
                for (const char* const* scanner = app_line_scanners(); *scanner != nullptr; ++scanner) {
                    ASSERT_TRUE(app_force_line_scanner(*scanner));
                    Outcome fast = run_file(item, "IN", "OUT", app_translate);
                    std::string where = std::string(*scanner) + ", item " + std::to_string(item) + ", line " +
                                        std::to_string(at / n) + ", field " + std::to_string(at % n) + ", " +
                                        bad;
                    ASSERT_EQ(fast.output, plain.output) << where;
                    ASSERT_EQ(fast.result, plain.result) << where;
                    ASSERT_EQ(fast.bad.line, plain.bad.line) << where;
                    ASSERT_EQ(fast.bad.column, plain.bad.column) << where;
                }
            }
    }
    app_force_line_scanner(nullptr);
}

// What the program writes reads back as the bytes it came from, less a
// lone last byte.
TEST_F(Translate, RoundTripOfEveryLength) {
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 200; ++n) lengths.push_back(n);
    for (size_t n : {4095u, 4096u, 4097u, 65536u + 14u, 300007u}) lengths.push_back(n);
    for (int kind = 0; kind < 2; ++kind) {
        for (size_t n : lengths) {
            std::string binary = bytes_of(n, static_cast<uint32_t>(n * 2 + kind));
            Outcome text = run(kind, binary);
            ASSERT_EQ(text.result, 0) << n;
            Outcome back = run(kind + 2, text.output);
            ASSERT_EQ(back.result, 0) << n;
            ASSERT_EQ(back.output, binary.substr(0, n & ~size_t{1})) << "kind " << kind << " length " << n;
        }
    }
}

// A full disk: the failure is seen and reported, not passed as success.
TEST_F(Translate, WriteErrorIsReported) {
    for (int item : {0, 2}) {
        std::string input = item == 0 ? bytes_of(140000, 7) : std::string();
        if (item == 2) {
            for (int i = 0; i < 20000; ++i) input += "     1     2     3     4     5     6     7\r\n";
        }
        Outcome o = run(item, input, full_disk);
        EXPECT_EQ(o.result, -1) << item;
        ASSERT_EQ(o.reports.size(), 1u) << item;
        EXPECT_EQ(o.reports[0], "File write error.") << item;
    }
}

TEST_F(Translate, SmallOutputFailsWhenFlushed) {
    Outcome o = run(1, words({1, 2, 3}), full_disk);
    EXPECT_EQ(o.result, -1);
    ASSERT_EQ(o.reports.size(), 1u);
    EXPECT_EQ(o.reports[0], "File write error.");
}

// A read that fails without ever reaching the end of the file: one
// message, and back to the caller.
TEST_F(Translate, ReadErrorThatNeverEndsStopsAfterOneMessage) {
    for (int item : {0, 1, 2, 3}) {
        const AppConversion& c = app_conversions[item];
        reports.clear();
        // Reading the start of a process's memory fails every time.
        DosFile* in = dos_fopen("/proc/self/mem", c.input_mode);
        ASSERT_NE(in, nullptr) << item;
        DosFile* out = dos_fopen("OUT", c.output_mode);
        ASSERT_NE(out, nullptr);
        int result = app_translate(c, in, out, record_report);
        dos_fcloseall();
        EXPECT_EQ(result, -1) << item;
        ASSERT_EQ(reports.size(), 1u) << item;
        EXPECT_EQ(reports[0], c.read_error) << item;
        // Nothing that was not read is written: no value, at most the line end.
        std::string written = read_file("OUT");
        EXPECT_TRUE(written.empty() || written == "\r\n") << item << ": " << written;
    }
}

// The fast path against the plain one, on the same inputs: every byte,
// result and report the same. Text of every odd kind lies across the
// stream buffer's end; random text and binaries of lengths around the
// buffers' ends; a read that always fails; a full disk.
TEST_F(Translate, FastPathAsThePlainOne) {
    struct Input {
        std::string what;
        int item;
        std::string bytes;
        const char* input_name = "IN";
        const char* output_name = "OUT";
    };
    std::vector<Input> inputs;
    const std::string filler = own_lines_before_buffer_end();
    for (int item : {2, 3})
        for (const char* line : odd_lines)
            for (size_t shift : {0u, 7u, 41u})
                inputs.push_back({"line " + std::string(line) + " shift " + std::to_string(shift), item,
                                  std::string(shift, ' ') + filler + line + filler.substr(0, 450) + "\r\n"});
    std::mt19937 gen(15);
    const char alphabet[] = "      0123456789-+\t\r\n\x1Ax";
    for (int k = 0; k < 40; ++k) {
        std::string text(std::uniform_int_distribution<size_t>(0, 70000)(gen), ' ');
        for (char& c : text) c = alphabet[gen() % (sizeof alphabet - 1)];
        inputs.push_back({"random text " + std::to_string(k), 2 + k % 2, text});
    }
    for (size_t n : {0u, 1u, 13u, 14u, 15u, 65535u, 65536u, 65537u, 65536u + 14u, 300007u})
        for (int item : {0, 1}) inputs.push_back({"binary of " + std::to_string(n), item, bytes_of(n, 3)});
    for (int item : {0, 1, 2, 3}) {
        inputs.push_back({"a read that always fails", item, "", "/proc/self/mem"});
        inputs.push_back({"a full disk", item, item < 2 ? bytes_of(140000, 7) : filler, "IN", full_disk});
    }
    for (const char* const* scanner = app_line_scanners(); *scanner != nullptr; ++scanner)
        for (const Input& input : inputs) {
            ASSERT_TRUE(app_force_line_scanner(*scanner));
            write_file("IN", input.bytes);
            Outcome plain = run_file(input.item, input.input_name, input.output_name, app_translate_plain);
            Outcome fast = run_file(input.item, input.input_name, input.output_name, app_translate);
            std::string where =
                std::string(*scanner) + ", item " + std::to_string(input.item) + ", " + input.what;
            ASSERT_EQ(fast.output, plain.output) << where;
            ASSERT_EQ(fast.result, plain.result) << where;
            ASSERT_EQ(fast.reports, plain.reports) << where;
            ASSERT_EQ(fast.bad.kind, plain.bad.kind) << where;
            ASSERT_EQ(fast.bad.line, plain.bad.line) << where;
            ASSERT_EQ(fast.bad.column, plain.bad.column) << where;
            ASSERT_STREQ(fast.bad.text, plain.bad.text) << where;
        }
    app_force_line_scanner(nullptr);
}

}   // namespace
