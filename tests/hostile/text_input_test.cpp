// Text that the program never writes: lone carriage returns, NUL bytes, and
// line ends and numbers cut by the end of the stream's 64 KiB buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/converter.h"
#include "platform/dos_crt.h"
#include "tests/support/app_run.h"
#include "tests/support/cases.h"

namespace {

std::vector<std::string> reports;
void record_report(const char* text) { reports.emplace_back(text); }

constexpr size_t stream_buffer = 64 * 1024;

// `text` placed so that its byte `at` is the first one after the stream
// buffer's end: blanks fill the buffer up to there.
std::string across_buffer(const std::string& text, size_t at) {
    return std::string(stream_buffer - at, ' ') + text;
}

struct Case {
    const char* what;
    int item;
    std::string text;
    std::string binary;
    int result;   // 0, or -1 with the conversion's read-error text once
};

TEST(HostileText, CarriageReturnsNulBytesAndTheBufferEnd) {
    const std::string seven = words({1, 2, 3, 4, 5, 6, 7});
    const std::string second = words({8, 9, 10, 11, 12, 13, 14});
    const std::string line = "1 2 3 4 5 6 7";
    const Case cases[] = {
        {"lone CRs between the values", 2, "1\r2\r3\r4\r5\r6\r7\r", seven, 0},
        {"a lone CR ends each record", 2, line + "\r8 9 10 11 12 13 14\r", seven + second, 0},
        {"CR CR LF", 2, line + "\r\r\n", seven, 0},
        {"a lone CR at the very end", 3, "1 2 3\r", words({1, 2, 3}), 0},
        {"a NUL byte where a value should start", 2, "1 " + std::string(1, '\0') + "2 3 4 5 6 7\r\n", "", -1},
        {"a NUL byte as a record's line end", 2, line + std::string(1, '\0') + "8 9 10 11 12 13 14\r\n",
         seven + second, 0},
        {"NUL bytes only", 3, std::string(5, '\0'), "", -1},
        {"a letter as a record's line end", 2, line + "x8 9 10 11 12 13 14", seven + second, 0},
        {"CR LF split by the buffer's end", 2,
         across_buffer(line + "\r\n8 9 10 11 12 13 14\r\n", line.size() + 1), seven + second, 0},
        {"a lone CR at the buffer's end", 2,
         across_buffer(line + "\r8 9 10 11 12 13 14\r\n", line.size() + 1), seven + second, 0},
        {"a number split by the buffer's end", 3, across_buffer("12345 -32768\r\n", 3),
         words({12345, -32768}), 0},
        {"a sign split from its digits", 3, across_buffer("-7 8\r\n", 1), words({-7, 8}), 0},
    };
    for_each_case(cases, [&](const Case& c) {
        ScratchDir dir;
        Sim sim;
        const AppConversion& conversion = app_conversions[c.item];
        write_file("IN.ASC", c.text);
        DosFile* in = dos_fopen("IN.ASC", conversion.input_mode);
        DosFile* out = dos_fopen("OUT.PRN", conversion.output_mode);
        ASSERT_NE(in, nullptr);
        ASSERT_NE(out, nullptr);
        reports.clear();
        int result = app_translate(conversion, in, out, record_report);
        dos_fcloseall();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(read_file("OUT.PRN"), c.binary);
        std::vector<std::string> expected;
        if (c.result != 0) expected.push_back(conversion.read_error);
        EXPECT_EQ(reports, expected);
    });
}

}   // namespace
