// DOS paths on the host: separators, drives, case-insensitive lookup, the
// current directory and attributes.
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos_test_dir.h"
#include "platform/dos.h"
#include "tests/support/cases.h"

namespace {

// Resolves DOS spellings of paths against real files on the host and compares the answers with the
// host's own view. Each test starts from the same small tree, built in SetUp, and most run a table
// of cases through one call. The current directory belongs to the whole process, so a dos_chdir or
// chdir in one step decides what the relative names of the following steps mean.
class DosPaths : public DosDir {
protected:
    void SetUp() override {
        DosDir::SetUp();
        // Two names that differ only in case need a case-sensitive host directory; elsewhere the
        // second file would overwrite the first, and the exact-match cases would prove nothing.
        make_file("ABC.TXT", "upper");
        make_file("abc.txt", "lower");
        make_file("Mixed.Int", "m");
        make_dir("Sub");
        make_file("Sub/Inner.dat", "i");
    }
};

TEST_F(DosPaths, MapsDosPathsToHostPaths) {
    // host is checked even where found is false: directories that exist take the host's spelling
    // and the rest is kept as typed, so SUB\NEW.TXT gives Sub/NEW.TXT. With a root of C:\tmp\t,
    // substr(2) drops the drive and leaves \tmp\t, a rooted path on the current drive.
    struct Case {
        std::string dos, host;
        bool found;
    } cases[] = {
        {"SUB\\INNER.DAT", "Sub/Inner.dat", true},
        {"sub/inner.dat", "Sub/Inner.dat", true},
        {"C:SUB\\INNER.DAT", "Sub/Inner.dat", true},     // drive-relative
        {"c:sub\\\\inner.dat", "Sub/Inner.dat", true},   // doubled separator
        {dos_root() + "\\SUB\\INNER.DAT", root + "/Sub/Inner.dat", true},
        {dos_root().substr(2) + "\\SUB\\INNER.DAT", root + "/Sub/Inner.dat", true},
        {"abc.txt", "abc.txt", true},   // exact wins
        {"ABC.TXT", "ABC.TXT", true},
        {"aBc.TxT", "ABC.TXT", true},   // first in sorted order
        {"MIXED.INT", "Mixed.Int", true},
        {"SUB\\..\\MIXED.INT", "Sub/../Mixed.Int", true},
        {"SUB\\NEW.TXT", "Sub/NEW.TXT", false},   // a new name stays as given
        {"NOPE\\Rest.Txt", "NOPE/Rest.Txt", false},
        {"C:", ".", true},
        {"C:\\", "/", true},
        {"X:\\", "/", true},
        {"*.TXT", "*.TXT", false},                     // a wildcard names nothing
        {"SUB.\\INNER.DAT.", "Sub/Inner.dat", true},   // "NAME." is NAME, no extension
        {"NEW.", "NEW", false},
    };
    for_each_case(
        cases, [](const Case& c) { return c.dos; },
        [&](const Case& c) {
            char host[512];
            bool found = dos_host_path(c.dos.c_str(), host, sizeof host);
            EXPECT_EQ(c.host, host);
            EXPECT_EQ(c.found, found);
        });
}

TEST_F(DosPaths, HostPathNeverOverrunsItsBuffer) {
    char host[8];
    std::memset(host, 'z', sizeof host);
    // A size of 6 leaves room for five characters of Sub/Inner.dat and the zero. The file exists,
    // yet a cut path counts as not found; host[6] is the first byte past the stated size.
    EXPECT_FALSE(dos_host_path("SUB\\INNER.DAT", host, 6));
    EXPECT_STREQ("Sub/I", host);
    EXPECT_EQ('z', host[6]);
}

TEST_F(DosPaths, ChangesTheCurrentDirectory) {
    // The order of the rows matters: each starts in the directory the row before it left, and the
    // two failing rows expect the "/" reached by "C:\\".
    struct Case {
        const char* path;
        int error;
        std::string now;   // the host directory afterwards
    } cases[] = {
        {"SUB", 0, root + "/Sub"},
        {"..", 0, root},
        {"c:sub\\", 0, root + "/Sub"},
        {"\\", 0, "/"},
        {"C:\\", 0, "/"},
        {"NOPE", 3, "/"},   // a failure leaves it where it was
        {"", 3, "/"},
    };
    for_each_case(
        cases, [](const Case& c) { return c.path; },
        [&](const Case& c) {
            EXPECT_EQ(c.error, dos_chdir(c.path));
            EXPECT_EQ(c.now, std::filesystem::current_path().string());
        });
    EXPECT_EQ(0, dos_chdir((dos_root() + "\\sub").c_str()));
    EXPECT_EQ(root + "/Sub", std::filesystem::current_path().string());
    // Sub has to be current here; from "/" the name would simply be missing, which gives 3 as
    // well.
    EXPECT_EQ(3, dos_chdir("INNER.DAT"));   // a file is no directory
}

TEST_F(DosPaths, CurrentDirectoryInDosForm) {
    char buffer[64];
    ASSERT_EQ(0, dos_chdir("\\"));
    EXPECT_EQ(0, dos_get_cwd(0, buffer));
    // The text has neither drive nor leading backslash, so the root directory is an empty string
    // and still a success.
    EXPECT_STREQ("", buffer);

    ASSERT_EQ(0, dos_chdir((dos_root() + "\\SUB").c_str()));
    EXPECT_EQ(0, dos_get_cwd(0, buffer));
    // substr(3) drops drive, colon and backslash: C:\tmp\t becomes tmp\t. The last part is Sub as
    // on the host, though SUB was asked for.
    std::string expected = dos_root().substr(3) + "\\Sub";
    EXPECT_EQ(expected, buffer);
    EXPECT_EQ(0, dos_get_cwd(3, buffer));   // drive C names the same disk
    EXPECT_EQ(expected, buffer);
    // Drives count from 1 for A, with 0 for the current one, so 26 is Z and 27 names no drive.
    EXPECT_NE(0, dos_get_cwd(27, buffer));
}

TEST_F(DosPaths, CurrentDirectoryTooLongForDos) {
    // The text without the leading backslash: 63 characters fit the 64-byte
    // buffer, 64 do not, and nothing is written past it.
    size_t own = root.size() - 1;   // the temporary directory without its '/'
    // Keeps the subtractions below from wrapping around and leaves at least two characters for the
    // directory name in the 63 case.
    ASSERT_LT(own + 2, 63u);
    struct Case {
        size_t length;
        bool fits;
    } cases[] = {{63, true}, {64, false}, {200, false}};
    for_each_case(
        cases, [](const Case& c) { return c.length; },
        [&](const Case& c) {
            // With own at 20 and length 63 this makes 42 letters: 20 + 1 for the separator + 42 =
            // 63.
            std::string host = root + "/" + std::string(c.length - own - 1, 'd');
            // Here two separators and the 60 letters come off: 20 + 1 + 60 + 1 + 118 = 200.
            if (c.length == 200)
                host = root + "/" + std::string(60, 'e') + "/" + std::string(c.length - own - 62, 'f');
            make_dir(host);
            ASSERT_EQ(0, chdir(host.c_str())) << host;
            char buffer[80];
            std::memset(buffer, 'z', sizeof buffer);
            int rc = dos_get_cwd(0, buffer);
            // The array is larger than DOS's 64 bytes so that a write past them lands on a 'z'
            // that can be checked.
            EXPECT_EQ('z', buffer[64]);
            if (c.fits) {
                EXPECT_EQ(0, rc);
                EXPECT_EQ(63u, std::strlen(buffer));
            } else {
                EXPECT_NE(0, rc);
                // A path that is too long leaves an empty string, not a cut one that could name
                // another directory.
                EXPECT_STREQ("", buffer);
            }
        });
}

TEST_F(DosPaths, EnvironmentAndAttributes) {
    setenv("MX_DOS_TEST_VALUE", "C:\\MUSIC", 1);
    ASSERT_NE(nullptr, dos_getenv("MX_DOS_TEST_VALUE"));
    EXPECT_STREQ("C:\\MUSIC", dos_getenv("MX_DOS_TEST_VALUE"));
    unsetenv("MX_DOS_TEST_VALUE");
    EXPECT_EQ(nullptr, dos_getenv("MX_DOS_TEST_VALUE"));

    make_file("ro.int", "r", 0444);
    struct Case {
        const char* path;
        // 2 is a missing file in a directory that exists, 3 a missing directory on the way to it.
        int error;
        uint8_t attributes;
    } cases[] = {
        {"ABC.TXT", 0, 0},
        {"RO.INT", 0, dos_attr_readonly},
        {"SUB", 0, dos_attr_directory},
        {"NOPE.TXT", 2, 0},
        {"NOPE\\X.TXT", 3, 0},
    };
    for_each_case(
        cases, [](const Case& c) { return c.path; },
        [&](const Case& c) {
            // Starts at a value no row expects, so a plain file's 0 must have been written by the
            // call.
            uint8_t attributes = 0xFF;
            EXPECT_EQ(c.error, dos_get_attributes(c.path, &attributes));
            if (c.error == 0) {
                EXPECT_EQ(c.attributes, attributes);
            }
        });
}

}   // namespace
