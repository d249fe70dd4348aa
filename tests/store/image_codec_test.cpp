// The run-length form: exact bytes for the rules that decide item
// boundaries, round trips over every image size, and hostile data.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mxwin.h"
#include "tests/support/cases.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Cells from a character text and one attribute for all of them.
Bytes cells_of(const std::string& chars, uint8_t attr) {
    Bytes cells;
    for (char c : chars) {
        cells.push_back(static_cast<uint8_t>(c));
        cells.push_back(attr);
    }
    return cells;
}

Bytes encode(const Bytes& cells, int limit = 4007) {
    Bytes out(4100, 0xEE);
    int length = img_encode(cells.data(), static_cast<int>(cells.size() / 2), out.data(), limit);
    if (length < 0) return {};
    out.resize(static_cast<size_t>(length));
    return out;
}

std::string hex(const Bytes& bytes) {
    std::string s;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        s += b;
    }
    return s;
}

TEST(ImageEncode, EightCellExampleIsTwelveBytes) {
    Bytes expected = {0x01, 0x00, 'A', 0x01, 0x00, 'B', 0x06, 0x00, ' ', 0x08, 0x00, 0x07};
    EXPECT_EQ(hex(encode(cells_of("AB      ", 0x07))), hex(expected));
}

TEST(ImageEncode, OneValuePerPlaneIsSixBytes) {
    Bytes expected = {0xD0, 0x07, ' ', 0xD0, 0x07, 0x17};
    EXPECT_EQ(hex(encode(cells_of(std::string(2000, ' '), 0x17))), hex(expected));
    EXPECT_EQ(encode(cells_of("Q", 0x70)).size(), 6u);
}

// The character plane's items (the attribute plane is one run of 07h).
TEST(ImageEncode, LiteralsEndWhereFiveEqualBytesBegin) {
    struct Case {
        const char* chars;
        Bytes plane;
    };
    const Case cases[] = {
        // four equal bytes inside a literal stay in it
        {"AxbbbbyA", {1, 0, 'A', 7, 0, 'x', 'b', 'b', 'b', 'b', 'y', 'A'}},
        // five equal bytes end the literal and become a run
        {"AxbbbbbyA", {1, 0, 'A', 1, 0, 'x', 5, 0, 'b', 2, 0, 'y', 'A'}},
        // five equal bytes at once after the first run: a literal of count 0
        {"Abbbbbb", {1, 0, 'A', 0, 0, 6, 0, 'b'}},
        // four equal bytes at the very end stay in the literal
        {"Axyyyy", {1, 0, 'A', 5, 0, 'x', 'y', 'y', 'y', 'y'}},
        // five at the very end are a run that completes the plane
        {"Axyyyyy", {1, 0, 'A', 1, 0, 'x', 5, 0, 'y'}},
        // the opening run takes any length, even two
        {"AAB", {2, 0, 'A', 1, 0, 'B'}},
        // a literal after a run that ends the plane is never written
        {"ZZZZ", {4, 0, 'Z'}},
    };
    for_each_case(
        cases, [](const Case& c) { return "characters " + std::string(c.chars); },
        [&](const Case& c) {
            std::string chars = c.chars;
            Bytes expected = c.plane;
            int n = static_cast<int>(chars.size());
            expected.insert(expected.end(), {static_cast<uint8_t>(n), 0, 0x07});
            EXPECT_EQ(hex(encode(cells_of(chars, 0x07))), hex(expected));
        });
}

TEST(ImageEncode, FailsPastTheLimitAndFitsAtIt) {
    Bytes cells = cells_of("AB      ", 0x07);
    EXPECT_EQ(encode(cells, 12).size(), 12u);
    EXPECT_TRUE(encode(cells, 11).empty());
    EXPECT_TRUE(encode(cells, 0).empty());
    Bytes out(16, 0xEE);
    EXPECT_EQ(img_encode(cells.data(), 8, out.data(), -5), -1);
    // Nothing is written past the limit, whatever the image.
    EXPECT_EQ(img_encode(cells.data(), 8, out.data(), 7), -1);
    for (size_t i = 7; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "byte " << i;
}

// A full screen with no two equal neighbours in either plane needs
// 2 x (3 + 2 + 1999) bytes: more than the store's limit.
TEST(ImageEncode, NoisyFullScreenIsLongerThanTheLimit) {
    Bytes cells;
    for (int i = 0; i < 2000; ++i) {
        cells.push_back(static_cast<uint8_t>('A' + i % 2));
        cells.push_back(static_cast<uint8_t>(0x10 + i % 3));
    }
    EXPECT_TRUE(encode(cells, 4007).empty());
    EXPECT_EQ(encode(cells, 4008).size(), 4008u);
}

Bytes decode(const Bytes& data, int width, int height, uint8_t fill = 0xAA) {
    Bytes cells(static_cast<size_t>(2 * width * height), fill);
    img_decode(data.data(), static_cast<int>(data.size()), width, height, cells.data());
    return cells;
}

TEST(ImageDecode, CountZeroRunEndsAPlaneEarly) {
    // A run item is read whole, count and value, before its count is looked
    // at: the next plane begins after the value byte.
    struct Case {
        const char* what;
        Bytes data;
        int width, height;
        Bytes cells;
    };
    const Case cases[] = {
        // Characters: a run of 2 'A', a literal of nothing, a run of count
        // 0 ('?' its value); attributes: a run of four 1Fh.
        {"after a run and a literal",
         {2, 0, 'A', 0, 0, 0, 0, '?', 4, 0, 0x1F},
         4,
         1,
         {'A', 0x1F, 'A', 0x1F, 0xAA, 0x1F, 0xAA, 0x1F}},
        {"at the start of the plane",
         {0, 0, '?', 4, 0, 0x70},
         2,
         2,
         {0xAA, 0x70, 0xAA, 0x70, 0xAA, 0x70, 0xAA, 0x70}},
        {"in the attribute plane",
         {4, 0, 'Z', 0, 0, 0x70, 4, 0, 0x07},
         4,
         1,
         {'Z', 0xAA, 'Z', 0xAA, 'Z', 0xAA, 'Z', 0xAA}},
        {"its value missing: the data end there", {0, 0}, 2, 1, {0xAA, 0xAA, 0xAA, 0xAA}},
    };
    for_each_case(cases,
                  [&](const Case& c) { EXPECT_EQ(hex(decode(c.data, c.width, c.height)), hex(c.cells)); });
}

TEST(ImageDecode, ItemsPastThePlaneAreCutAtItsEnd) {
    struct Case {
        const char* what;
        Bytes data;
        Bytes cells;   // 3 cells
    };
    const Case cases[] = {
        {"run longer than the plane", {9, 0, 'X', 3, 0, 0x07}, {'X', 7, 'X', 7, 'X', 7}},
        {"literal longer than the plane, its rest read over",
         {1, 0, 'A', 4, 0, 'b', 'c', 'd', 'e', 3, 0, 0x07},
         {'A', 7, 'b', 7, 'c', 7}},
        {"data ends inside a literal", {1, 0, 'A', 5, 0, 'b'}, {'A', 0xAA, 'b', 0xAA, 0xAA, 0xAA}},
        {"data ends inside a count", {1, 0, 'A', 5}, {'A', 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
        {"no data", {}, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
        {"attribute plane missing", {3, 0, 'C'}, {'C', 0xAA, 'C', 0xAA, 'C', 0xAA}},
    };
    for_each_case(cases, [&](const Case& c) { EXPECT_EQ(hex(decode(c.data, 3, 1)), hex(c.cells)); });
}

TEST(ImageDecode, HostileDataNeverWritesOutsideTheCells) {
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        int width = 1 + static_cast<int>(random() % 80), height = 1 + static_cast<int>(random() % 25);
        Bytes data(random() % 200);
        // Small counts as well as huge ones, so that both kinds of item occur.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(random() % 4 == 0 ? random() : random() % 8);
        size_t n = static_cast<size_t>(width * height);
        Bytes dest(2 * n + 64, 0x5C);
        img_decode(data.data(), static_cast<int>(data.size()), width, height, dest.data());
        for (size_t i = 2 * n; i < dest.size(); ++i)
            ASSERT_EQ(dest[i], 0x5C) << "round " << round << ": byte " << i << " past " << width << "x"
                                     << height;
    }
}

// Every size from 1 x 1 to 80 x 25, each with an image of its own kind:
// runs of every length, noise, or four-byte repeats that stay in literals.
TEST(ImageCodec, RoundTripsEveryImageSize) {
    std::mt19937 random(42);
    for (int width = 1; width <= 80; ++width) {
        for (int height = 1; height <= 25; ++height) {
            int n = width * height;
            Bytes cells(static_cast<size_t>(2 * n));
            int kind = (width * 25 + height) % 3;
            for (int i = 0; i < n; ++i) {
                uint32_t r = random();
                uint8_t ch = kind == 0   ? static_cast<uint8_t>('a' + r % 3)
                             : kind == 1 ? static_cast<uint8_t>(r)
                                         : static_cast<uint8_t>(i / 4);
                cells[2 * i] = ch;
                cells[2 * i + 1] =
                    kind == 1 ? static_cast<uint8_t>(r >> 8) : static_cast<uint8_t>(0x17 + (i / 7) % 2);
            }
            Bytes data(4100);
            int length = img_encode(cells.data(), n, data.data(), 4100);
            ASSERT_GE(length, 6) << width << "x" << height;
            ASSERT_LE(length, 2 * n + 8) << width << "x" << height;
            data.resize(static_cast<size_t>(length));
            ASSERT_EQ(decode(data, width, height), cells) << width << "x" << height << " kind " << kind;
        }
    }
}

}
