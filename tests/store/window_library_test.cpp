// The window library's directory search from whichever block is in memory,
// the header checks, and damaged directories and members.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mxwin.h"
#include "platform/dos_crt.h"
#include "platform/sim/sim.h"
#include "tests/support/cases.h"
#include "tests/support/window_files.h"

namespace {

struct WindowLibrary : ::testing::Test {
    ScratchDir scratch;
    Sim sim;
    void SetUp() override { runtime_reset(); }
};

// Names of 4 to 8 characters, sorted as the directory is: "N100",
// "N103Q" ... Each member's column is its index, so a found record shows
// which entry it came from.
std::vector<std::string> sorted_names(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name = "N" + std::to_string(100 + 3 * i);
        name += std::string(static_cast<size_t>(i % 5), 'Q');
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void write_library(const std::string& path, const std::vector<std::string>& names) {
    std::vector<Member> members;
    for (size_t i = 0; i < names.size(); ++i)
        members.push_back({names[i], make_record(static_cast<int>(i), 1, 2, 2)});
    write_file(path, make_library(members));
}

// Found, and the record in the image buffer is the entry's own.
bool finds(const std::string& name, int index) { return wl_find(name.c_str()) && img_buffer[rec_column] == index; }

TEST_F(WindowLibrary, EveryEntryIsFoundFromEveryBlock) {
    for (int count : {1, 15, 16, 17, 32, 33, 50}) {
        std::vector<std::string> names = sorted_names(count);
        write_library("LIB.WLB", names);
        ASSERT_EQ(wl_open("LIB"), 0) << count;
        for (int from = 0; from < count; ++from) {
            for (int i = 0; i < count; ++i) {
                ASSERT_TRUE(finds(names[from], from)) << count << " entries: " << names[from];
                EXPECT_TRUE(finds(names[i], i))
                    << count << " entries: " << names[i] << " after " << names[from];
            }
        }
    }
}

TEST_F(WindowLibrary, NamesBetweenBeforeAndAfterTheEntriesAreNotFound) {
    for (int count : {1, 15, 16, 17, 32, 33}) {
        std::vector<std::string> names = sorted_names(count);
        write_library("LIB.WLB", names);
        ASSERT_EQ(wl_open("LIB"), 0);
        std::vector<std::string> absent = {"A", "N", "N0", "ZZZ", "N999", "\x7F"};
        for (const std::string& name : names) absent.push_back(name + "0");   // sorts right after it
        for (const std::string& name : names) absent.push_back(name.substr(0, name.size() - 1) + "0");
        for (int from = 0; from < count; from += 7) {
            for (const std::string& name : absent) {
                ASSERT_TRUE(finds(names[from], from));
                // A name of 8 or more characters is its first 8.
                if (std::find(names.begin(), names.end(), name.substr(0, 8)) != names.end()) continue;
                EXPECT_FALSE(wl_find(name.c_str()))
                    << count << " entries: " << name << " after " << names[from];
                // The block left in memory still serves every entry.
                for (int i = 0; i < count; ++i)
                    EXPECT_TRUE(finds(names[i], i)) << count << ": " << names[i] << " after " << name;
            }
        }
    }
}

TEST_F(WindowLibrary, NameComparisonTakesTheTerminatorAndSignedBytes) {
    // 0x80 and above sort before plain ASCII as signed bytes.
    std::vector<std::string> names = {"\xC4\x42", "MSGBOX2", "MSGBOXES", "YESNO"};
    write_library("LIB.WLB", names);
    ASSERT_EQ(wl_open("LIB"), 0);
    EXPECT_FALSE(wl_find("MSGBOX"));   // not taken for MSGBOX2
    EXPECT_TRUE(finds("MSGBOX2", 1));
    EXPECT_TRUE(finds("MSGBOXESANDMORE", 2));   // 9 or more: its first 8 decide
    EXPECT_FALSE(wl_find("MSGBOXE"));
    EXPECT_TRUE(finds("\xC4\x42", 0));
    EXPECT_TRUE(finds("YESNO", 3));
}

TEST_F(WindowLibrary, OpenAddsTheExtensionOnlyWithoutADot) {
    write_library("LIB.WLB", {"ONE"});
    write_library("LIB.X", {"TWO"});
    write_library("LIB", {"THREE"});   // "LIB." names it, as DOS reads a final '.'
    std::filesystem::create_directory("D.IR");
    write_library("D.IR/LIB", {"FOUR"});
    struct Case {
        const char* path;
        const char* member;
    };
    const Case cases[] = {
        {"LIB", "ONE"}, {"LIB.X", "TWO"}, {"LIB.", "THREE"}, {"D.IR/LIB", "FOUR"}, {"D.IR\\LIB", "FOUR"}};
    for_each_case(
        cases, [](const Case& c) { return c.path; },
        [&](const Case& c) {
            ASSERT_EQ(wl_open(c.path), 0);
            EXPECT_EQ(dos_errno, 0);
            EXPECT_TRUE(wl_find(c.member));
        });
    // An empty path closes the library.
    EXPECT_EQ(wl_open(""), 0);
    EXPECT_FALSE(wl_find("ONE"));
}

TEST_F(WindowLibrary, HeaderChecks) {
    struct Case {
        const char* what;
        Bytes file;
        int result;
        int error;
    };
    const Case cases[] = {
        {"empty file", {}, -1, 0},
        {"kind 2", {2, 0, 0, 0}, -1, 0},
        {"second byte 1", {1, 1, 0, 0}, -1, 0},
        {"one byte", {1}, -1, 0},
        {"header of no entries", {1, 0, 0, 0}, 0, 0},
        {"header alone", {1, 0}, 0, 0},
    };
    for_each_case(cases, [&](const Case& c) {
        write_file("BAD.WLB", c.file);
        dos_errno = 99;
        EXPECT_EQ(wl_open("BAD"), c.result);
        EXPECT_EQ(dos_errno, c.error);
        EXPECT_FALSE(wl_find("ANY"));
    });
    EXPECT_EQ(wl_open("MISSING"), -1);
    EXPECT_EQ(dos_errno, dos_enoent);
    EXPECT_EQ(wl_open(std::string(80, 'L').c_str()), -1);
}

// A directory that ends early or claims more than the file holds.
TEST_F(WindowLibrary, TruncatedAndEmptyDirectories) {
    std::vector<std::string> names = sorted_names(20);
    std::vector<Member> members;
    for (size_t i = 0; i < names.size(); ++i)
        members.push_back({names[i], make_record(static_cast<int>(i), 1, 2, 2)});
    Bytes file = make_library(members);

    // The directory's second block cut short: its entries are not found,
    // the first block's still are, from either side.
    Bytes cut(file.begin(), file.begin() + 4 + 12 * 18);
    write_file("CUT.WLB", cut);
    ASSERT_EQ(wl_open("CUT"), 0);
    EXPECT_FALSE(wl_find(names[17].c_str()));
    EXPECT_FALSE(wl_find(names[19].c_str()));
    EXPECT_TRUE(wl_find(names[3].c_str()));
    EXPECT_FALSE(wl_find(names[16].c_str()));
    EXPECT_TRUE(wl_find(names[15].c_str()));

    // The first block cut short: nothing is found.
    cut.assign(file.begin(), file.begin() + 4 + 12 * 5);
    write_file("CUT.WLB", cut);
    ASSERT_EQ(wl_open("CUT"), 0);
    EXPECT_FALSE(wl_find(names[0].c_str()));

    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes huge = {1, 0, 0xFF, 0x7F, 'N', '1', '0', '0', 0, 0};   // 32,767 entries in 10 bytes
    Bytes negative = file;
    negative[3] = 0x80;   // -32,748 entries
    Bytes zero = file;
    zero[2] = zero[3] = 0;
    const Case cases[] = {
        {"32,767 entries in 10 bytes", huge}, {"negative count", negative}, {"count 0", zero}};
    for_each_case(cases, [&](const Case& c) {
        write_file("ODD.WLB", c.file);
        ASSERT_EQ(wl_open("ODD"), 0);
        EXPECT_FALSE(wl_find("N100"));
        EXPECT_FALSE(wl_find("ZZZZ"));
    });
}

// The block last read stays in memory: once the search has moved on to a
// later block, changing the first block on disk changes nothing until a
// search steps back to it and reads it again.
TEST_F(WindowLibrary, TheBlockInMemoryServesTheNextSearch) {
    std::vector<std::string> names = sorted_names(40);
    write_library("LIB.WLB", names);
    ASSERT_EQ(wl_open("LIB"), 0);
    ASSERT_TRUE(finds(names[20], 20));   // block 1 (entries 16 to 31) now in memory
    FILE* f = std::fopen("LIB.WLB", "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 4, SEEK_SET);
    for (int i = 0; i < 12 * 16; ++i) std::fputc(0x7E, f);   // every name of block 0 sorts last
    std::fclose(f);
    EXPECT_TRUE(finds(names[25], 25));
    EXPECT_TRUE(finds(names[16], 16));
    EXPECT_TRUE(finds(names[39], 39));         // forward to block 2
    EXPECT_TRUE(finds(names[31], 31));         // and back to block 1
    EXPECT_FALSE(wl_find(names[3].c_str()));   // back to block 0: read again, as it is now
}

TEST_F(WindowLibrary, ADirectoryIsNoLibrary) {
    std::filesystem::create_directory("LIBDIR.WLB");
    EXPECT_EQ(wl_open("LIBDIR"), -1);
    EXPECT_EQ(dos_errno, 5);
}

}
