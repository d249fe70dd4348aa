// DOS file handles: open, create, read, write, seek, length, close, and the
// refusals DOS gives (read-only files for root too, directories, names DOS
// could not hold).
#include <cstring>
#include <string>

#include "dos_test_dir.h"
#include "platform/dos.h"
#include "tests/support/cases.h"

namespace {

using DosHandles = DosDir;

TEST_F(DosHandles, CreateKeepsTheNameAsGivenAndOpenFindsItInAnyCase) {
    uint16_t h;
    ASSERT_EQ(0, dos_create("New.Txt", &h));
    uint16_t done;
    EXPECT_EQ(0, dos_write(h, "hello", 5, &done));
    EXPECT_EQ(5, done);
    EXPECT_EQ(0, dos_close(h));
    EXPECT_TRUE(host_exists("New.Txt"));
    EXPECT_FALSE(host_exists("NEW.TXT"));

    ASSERT_EQ(0, dos_open("NEW.TXT", 0, &h));
    char buffer[16] = {};
    EXPECT_EQ(0, dos_read(h, buffer, sizeof buffer, &done));
    EXPECT_EQ(5, done);
    EXPECT_STREQ("hello", buffer);
    EXPECT_EQ(0, dos_close(h));

    // Creating it again under another case empties the same file.
    ASSERT_EQ(0, dos_create("NEW.TXT", &h));
    EXPECT_EQ(0, dos_close(h));
    EXPECT_EQ("", host_bytes("New.Txt"));
    EXPECT_FALSE(host_exists("NEW.TXT"));

    // DOS reads a name ending in '.' as the name without an extension.
    ASSERT_EQ(0, dos_create("Plain.", &h));
    EXPECT_EQ(0, dos_close(h));
    EXPECT_TRUE(host_exists("Plain"));
    EXPECT_FALSE(host_exists("Plain."));
    ASSERT_EQ(0, dos_open("PLAIN.", 0, &h));
    EXPECT_EQ(0, dos_close(h));
}

TEST_F(DosHandles, ReadSeekWriteAndLength) {
    uint16_t h, done;
    ASSERT_EQ(0, dos_create("DATA.BIN", &h));
    EXPECT_EQ(0, dos_write(h, "0123456789", 10, &done));
    EXPECT_EQ(10, dos_file_length(h));
    EXPECT_EQ(0, dos_seek(h, 3));
    char part[4];
    EXPECT_EQ(0, dos_read(h, part, 4, &done));
    EXPECT_EQ(4, done);
    EXPECT_EQ(0, std::memcmp(part, "3456", 4));
    // Fewer bytes at the end of the file, then none.
    EXPECT_EQ(0, dos_read(h, part, 4, &done));
    EXPECT_EQ(3, done);
    EXPECT_EQ(0, dos_read(h, part, 4, &done));
    EXPECT_EQ(0, done);
    // A write of nothing ends the file at the file pointer.
    EXPECT_EQ(0, dos_seek(h, 4));
    EXPECT_EQ(0, dos_write(h, "", 0, &done));
    EXPECT_EQ(4, dos_file_length(h));
    EXPECT_GE(dos_host_fd(h), 0);
    EXPECT_EQ(0, dos_close(h));
    EXPECT_EQ("0123", host_bytes("DATA.BIN"));
}

TEST_F(DosHandles, OpenErrors) {
    make_file("ro.int", "kept", 0444);
    make_file("rw.int", "data");
    make_dir("Sub");
    struct Case {
        const char* path;
        uint8_t access;
        int error;
    } cases[] = {
        {"NOPE.INT", 0, 2}, {"NOPE\\X.INT", 0, 3}, {"RW.INT\\X.INT", 0, 3},   // a file is no directory
        {"RO.INT", 0, 0},   {"RO.INT", 1, 5},                                 // read-only, root or not
        {"RO.INT", 2, 5},   {"SUB", 0, 5},   // a directory is never opened as a file
        {"SUB", 2, 5},      {"C:\\", 0, 5},        {"RW.INT", 3, 12},       {"", 0, 3}, {"*.INT", 0, 2},
    };
    for_each_case(
        cases, [](const Case& c) { return std::string(c.path) + " access " + std::to_string(c.access); },
        [&](const Case& c) {
            uint16_t h = 0xFFFF;
            int rc = dos_open(c.path, c.access, &h);
            EXPECT_EQ(c.error, rc);
            if (rc == 0) dos_close(h);
        });
    EXPECT_EQ("kept", host_bytes("ro.int"));
}

TEST_F(DosHandles, CreateRefusals) {
    make_file("ro.int", "kept", 0444);
    make_dir("Sub");
    struct Case {
        const char* path;
        int error;
    } cases[] = {
        {"RO.INT", 5},   // the read-only file is not emptied
        {"SUB", 5},
        {"*.ASC", 3},   // what the pick list gives back when nothing matches
        {"A?B.ASC", 3},
        {"A\"B.ASC", 3},
        {"A<B.ASC", 3},
        {"A>B.ASC", 3},
        {"A|B.ASC", 3},
        {"A\x01"
         "B.ASC",
         3},
        {"SUB\\", 5},   // names the directory
        {"", 3},
        {"NOPE\\NEW.ASC", 3},
    };
    for_each_case(
        cases, [](const Case& c) { return c.path; },
        [&](const Case& c) {
            uint16_t h = 0xFFFF;
            int rc = dos_create(c.path, &h);
            EXPECT_EQ(c.error, rc);
            if (rc == 0) dos_close(h);
        });
    EXPECT_EQ("kept", host_bytes("ro.int"));
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(root)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(2, entries);   // ro.int and Sub: nothing was created
}

TEST_F(DosHandles, HandleTableAndStandardDevices) {
    make_file("f.txt", "x");
    uint16_t first = 0, h = 0;
    int opened = 0, rc;
    while ((rc = dos_open("F.TXT", 0, &h)) == 0) {
        if (opened++ == 0) first = h;
        ASSERT_LT(opened, 100);
    }
    EXPECT_EQ(4, rc);      // too many open files
    EXPECT_EQ(5, first);   // 0 to 4 are the standard devices
    EXPECT_EQ(15, opened);
    EXPECT_EQ(0, dos_close(first));
    EXPECT_EQ(0, dos_open("F.TXT", 0, &h));
    EXPECT_EQ(first, h);

    dos_files_reset();   // every file handle is closed again
    EXPECT_EQ(6, dos_close(first));
    EXPECT_EQ(0, dos_open("F.TXT", 0, &h));
    EXPECT_EQ(5, h);

    uint16_t done;
    char c;
    EXPECT_EQ(6, dos_read(99, &c, 1, &done));
    EXPECT_EQ(6, dos_close(19));
    EXPECT_EQ(5, dos_write(h, "y", 1, &done));   // opened for reading only
    EXPECT_EQ(-1, dos_file_length(42));
    EXPECT_EQ(-1, dos_host_fd(1));               // the console is a device
    EXPECT_EQ(0, dos_write(4, "p", 1, &done));   // PRN takes everything
    EXPECT_EQ(1, done);
}

}   // namespace
