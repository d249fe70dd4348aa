// Directory search: DOS patterns on 8.3 names regardless of case, the
// attribute rules, "." and "..", and searches that do not disturb each other.
#include <string>
#include <vector>

#include "dos_test_dir.h"
#include "platform/dos.h"
#include "tests/support/cases.h"

namespace {

class DosFind : public DosDir {
protected:
    // B.INT is made before A.INT, so the expected order A, B cannot come from the order of
    // creation. The five bytes of A.INT are the length that RecordFields reads back.
    void SetUp() override {
        DosDir::SetUp();
        make_file("B.INT", "bb");
        make_file("A.INT", "aaaaa");
        make_file("C.TXT", "c");
        make_dir("SUB");
    }
};

// Every name a search gives, each with its attribute byte.
std::string search(const char* pattern, uint8_t attributes, int* first_error = nullptr) {
    // With first_error the caller judges the first result itself and the check of the final code
    // is skipped; without it the search must run out with 18.
    std::string out;
    int rc = dos_find_first(pattern, attributes);
    if (first_error) *first_error = rc;
    for (; rc == 0; rc = dos_find_next()) {
        const DosSearchRecord* r = dos_get_dta();
        char attr[8];
        std::snprintf(attr, sizeof attr, ":%02X", r->attribute);
        out += std::string(out.empty() ? "" : " ") + r->name + attr;
    }
    if (!first_error) {
        EXPECT_EQ(18, rc) << pattern;   // no more files
    }
    // Asking again after the end, or after a first call that failed with 3, still gives 18.
    EXPECT_EQ(18, dos_find_next()) << pattern;
    return out;
}

TEST_F(DosFind, PatternsAndAttributes) {
    // Attribute 0 gives plain files only; bit 10h, also set in F0h, adds directories and the dot
    // entries. An extension must match in full, so *.I misses A.INT, and A* misses it for having
    // no extension.
    struct Case {
        const char* pattern;
        uint8_t attributes;
        std::string names;
    } cases[] = {
        {"*.INT", 0, "A.INT:00 B.INT:00"},
        {"*.int", 0, "A.INT:00 B.INT:00"},
        {"*.*", 0, "A.INT:00 B.INT:00 C.TXT:00"},
        {"*.*", 0xF0, ".:10 ..:10 A.INT:00 B.INT:00 C.TXT:00 SUB:10"},
        {"*.", 0x10, ".:10 ..:10 SUB:10"},
        {"?.INT", 0, "A.INT:00 B.INT:00"},
        {"A*.*", 0, "A.INT:00"},
        {"A.INT", 0, "A.INT:00"},
        {"a.iNt", 0x16, "A.INT:00"},
        {"SUB\\*.*", 0x10, ".:10 ..:10"},
        {"C:SUB/*.*", 0x10, ".:10 ..:10"},
        {"*", 0x10, ".:10 ..:10 SUB:10"},   // names without an extension
        {"*.IN?", 0, "A.INT:00 B.INT:00"},
        {"*.I", 0, ""},
        {"A*", 0, ""},
    };
    for_each_case(
        cases, [](const Case& c) { return c.pattern; },
        [&](const Case& c) { EXPECT_EQ(c.names, search(c.pattern, c.attributes)); });
    int error = 0;
    search("NOPE\\*.*", 0x10, &error);
    EXPECT_EQ(3, error);
    search("*.XYZ", 0, &error);
    EXPECT_EQ(18, error);
}

TEST_F(DosFind, OnlyNamesDosCouldHold) {
    make_dir("MIX");
    // song.int and Song.Int both become SONG.INT, which is listed once. The others fail by a
    // leading, second or trailing dot, by length, or by a space, tab or plus.
    for (const char* name : {".hidden", ".x.int", "longername.int", "a b.int", "x.y.z", "noext.",
                             "toolong.exts", "song.int", "Song.Int", "tab\t.int", "a+b.int"})
        make_file(std::string("MIX/") + name, "s");
    // Mode 0444 shows as the read-only bit 01h, and the file is found though the search attribute
    // 16h lacks that bit.
    make_file("MIX/ro.int", "r", 0444);
    make_dir("MIX/lowdir");
    EXPECT_EQ(".:10 ..:10 LOWDIR:10 RO.INT:01 SONG.INT:00", search("MIX\\*.*", 0x16));
}

TEST_F(DosFind, RecordFields) {
    ASSERT_EQ(0, dos_find_first("A.INT", 0));
    const DosSearchRecord* r = dos_get_dta();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(r);
    // Reading by byte offset pins the DOS layout of the record: length at 26, low byte first, name
    // at 30, attribute at 21.
    EXPECT_EQ(5, bytes[26] | bytes[27] << 8 | bytes[28] << 16 | bytes[29] << 24);
    EXPECT_STREQ("A.INT", reinterpret_cast<const char*>(bytes + 30));
    EXPECT_EQ(0, bytes[21]);
    uint16_t date = static_cast<uint16_t>(bytes[24] | bytes[25] << 8);
    EXPECT_GE(date >> 9, 40);   // written this year, well after 2020
}

TEST_F(DosFind, HostRootHasNoDotEntries) {
    std::string names = search("\\*.*", 0x10);
    // The space put in front lets the first name match too, and keeps the pattern for "." from
    // matching the end of "..".
    EXPECT_EQ(std::string::npos, (" " + names).find(" .:")) << names;
    EXPECT_EQ(std::string::npos, (" " + names).find(" ..:")) << names;
    EXPECT_NE(std::string::npos, names.find("TMP:10")) << names;
}

TEST_F(DosFind, SearchesInTwoRecordsKeepTheirOwnPlace) {
    DosSearchRecord* standard = dos_get_dta();
    ASSERT_NE(nullptr, standard);
    DosSearchRecord files{}, dirs{};
    dos_set_dta(&files);
    ASSERT_EQ(0, dos_find_first("*.INT", 0));
    dos_set_dta(&dirs);
    ASSERT_EQ(0, dos_find_first("*.", 0x10));
    EXPECT_STREQ(".", dirs.name);
    dos_set_dta(&files);
    // The search in dirs left this record alone, and dos_find_next goes on from whichever record
    // is set when it is called.
    EXPECT_STREQ("A.INT", files.name);
    ASSERT_EQ(0, dos_find_next());
    EXPECT_STREQ("B.INT", files.name);
    dos_set_dta(&dirs);
    ASSERT_EQ(0, dos_find_next());
    EXPECT_STREQ("..", dirs.name);
    ASSERT_EQ(0, dos_find_next());
    EXPECT_STREQ("SUB", dirs.name);
    EXPECT_EQ(18, dos_find_next());
    dos_set_dta(&files);
    EXPECT_EQ(18, dos_find_next());
    dos_set_dta(standard);
    EXPECT_EQ(standard, dos_get_dta());

    // The reset ends every search and puts the standard record back.
    dos_set_dta(&files);
    ASSERT_EQ(0, dos_find_first("*.*", 0));
    dos_files_reset();
    EXPECT_EQ(standard, dos_get_dta());
    dos_set_dta(&files);
    // Without the reset this would go on to B.INT, as *.* matches three files.
    EXPECT_EQ(18, dos_find_next());
    // files is a local, so the DTA must not point at it once the test returns.
    dos_set_dta(nullptr);
}

}   // namespace
