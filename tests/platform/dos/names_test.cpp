// Names beyond ASCII: CP437 in the program, UTF-8 on the host, both ways;
// the case rule for the letters CP437 has in both cases; host names that
// are no UTF-8 or hold a character CP437 lacks stay out of reach.
#include <cstdlib>
#include <string>

#include "dos_test_dir.h"
#include "platform/dos.h"
#include "platform/dos_crt.h"
#include "tests/support/cases.h"

namespace {

class DosNames : public DosDir {
protected:
    void SetUp() override {
        DosDir::SetUp();
        for (const char* name : {"été.int", "año.int", "über.int", "Äpfel.int", "straße.int", "à.int"})
            make_file(name, name);
        make_file("\x85x.int", "not UTF-8");   // à in CP437, as the bytes of a host name
        make_file("ø.int", "CP437 lacks it");
        make_file("e\xCC\x81t.int", "é as e and a combining accent");
        make_file("日本.int", "CP437 lacks them");
    }
};

TEST_F(DosNames, TypedNamesFindTheHostsUtf8Names) {
    struct Case {
        const char* dos;   // CP437, as typed and upper-cased by the program
        const char* host;
        bool found;
    } cases[] = {
        {"\x82T\x82.INT", "été.int", true},   // éTé
        {"\x90T\x90.INT", "été.int", true},   // ÉTÉ: é and É are one letter in two cases
        {"\x82t\x82.int", "été.int", true},   // exactly
        {"A\xA4O.INT", "año.int", true},      // AñO
        {"A\xA5O.INT", "año.int", true},      // AÑO
        {"\x81"
         "BER.INT",
         "über.int", true},
        {"\x9A"
         "BER.INT",
         "über.int", true},
        {"\x84PFEL.INT", "Äpfel.int", true},   // äPFEL
        {"\x8EPFEL.INT", "Äpfel.int", true},   // ÄPFEL
        {"STRA\xE1"
         "E.INT",
         "straße.int", true},
        {"\x85.INT", "à.int", true},     // à, whose capital CP437 lacks, is only itself
        {"ETE.INT", "ETE.INT", false},   // é is no E
        {"STRASSE.INT", "STRASSE.INT", false},
        {"\x85X.INT", "àX.INT", false},     // the host's bytes 85h 'x' are no UTF-8: out of reach
        {"E\x82T.INT", "EéT.INT", false},   // nor is a decomposed é
    };
    for_each_case(
        cases, [](const Case& c) { return c.host; },
        [&](const Case& c) {
            char host[512];
            bool found = dos_host_path(c.dos, host, sizeof host);
            EXPECT_EQ(std::string(c.host), host);
            EXPECT_EQ(c.found, found);
        });
    // The access test and the open resolve the same way.
    EXPECT_EQ(0, dos_access("\x90T\x90.INT", 4));
    DosFile* f = dos_fopen(
        "\x9A"
        "BER.INT",
        "rb");
    ASSERT_NE(nullptr, f);
    char bytes[16] = {};
    EXPECT_EQ(9u, dos_fread(bytes, 1, sizeof bytes, f));
    EXPECT_STREQ("über.int", bytes);
    dos_fclose(f);
}

TEST_F(DosNames, CreatedNamesAreUtf8OnDisk) {
    struct Case {
        const char* dos;
        const char* host;
    } cases[] = {
        {"\x82T\x82.ASC", "\xC3\xA9T\xC3\xA9.ASC"},   // éTé
        {"A\xA4O.ASC", "A\xC3\xB1O.ASC"},             // AñO
        {"\x8EPFEL.ASC", "\xC3\x84PFEL.ASC"},         // ÄPFEL
        {"STRA\xE1"
         "E.ASC",
         "STRA\xC3\x9F"
         "E.ASC"},   // STRAßE
        {"\x81"
         "BER.ASC",
         "\xC3\xBC"
         "BER.ASC"},   // üBER
        // Glyphs whose CP437 bytes read as UTF-8 of a character CP437 lacks
        // (╨ƒ as D0h 9Fh, П): the name is still the UTF-8 of the glyphs.
        {"\xD0\x9F.ASC", "\xE2\x95\xA8\xC6\x92.ASC"},
    };
    for_each_case(
        cases, [](const Case& c) { return c.host; },
        [&](const Case& c) {
            DosFile* f = dos_fopen(c.dos, "wb");
            ASSERT_NE(nullptr, f);
            dos_fputs("x", f);
            dos_fclose(f);
            EXPECT_EQ("x", host_bytes(c.host));
            // ... and the same name, typed again, finds it.
            f = dos_fopen(c.dos, "rb");
            ASSERT_NE(nullptr, f);
            EXPECT_EQ('x', dos_fgetc(f));
            dos_fclose(f);
        });
    // An existing name is replaced, not joined by a second spelling.
    uint16_t handle = 0;
    ASSERT_EQ(0, dos_create("\x90T\x90.INT", &handle));   // ÉTÉ.INT
    dos_close(handle);
    EXPECT_EQ("", host_bytes("été.int"));
    EXPECT_FALSE(host_exists("ÉTÉ.INT"));
}

std::string search(const char* pattern) {
    std::string out;
    for (int rc = dos_find_first(pattern, 0); rc == 0; rc = dos_find_next())
        out += std::string(out.empty() ? "" : " ") + dos_get_dta()->name;
    return out;
}

TEST_F(DosNames, ListedUnderTheirCp437Characters) {
    // Sorted by name, a to z in upper case; the names no UTF-8 of CP437
    // characters (85h 'x', ø, the decomposed é, 日本) are not listed.
    EXPECT_EQ(
        "A\xA4O.INT STRA\xE1"
        "E.INT \x85.INT \x8EPFEL.INT \x82T\x82.INT \x81"
        "BER.INT",
        search("*.INT"));
    EXPECT_EQ("\x82T\x82.INT", search("\x90*.INT"));   // É* finds éTé
    EXPECT_EQ("\x8EPFEL.INT", search("\x84PFEL.*"));
    // Two spellings of one name in two cases are one DOS name: the first in
    // the host's order stands for them, the one a lookup finds.
    make_dir("TWO");
    make_file("TWO/été.int", "small");
    make_file("TWO/ÉTÉ.int", "capital");
    EXPECT_EQ("\x90T\x90.INT", search("TWO\\*.*"));
    char host[512];
    ASSERT_TRUE(dos_host_path("TWO\\\x82T\x82.INT", host, sizeof host));
    EXPECT_EQ("TWO/ÉTÉ.int", std::string(host));
}

TEST_F(DosNames, CurrentDirectoryAndEnvironmentInCp437) {
    make_dir("été/日本");
    char buffer[64];
    ASSERT_EQ(0, dos_chdir("\x90T\x90"));
    ASSERT_EQ(0, dos_get_cwd(0, buffer));
    EXPECT_EQ(dos_root().substr(3) + "\\\x82t\x82", buffer);
    // A name CP437 cannot hold: DOS cannot give the directory at all.
    ASSERT_EQ(0, chdir("日本"));
    EXPECT_EQ(3, dos_get_cwd(0, buffer));
    EXPECT_STREQ("", buffer);

    // Each name of a value in CP437 where it can be, else as the host has
    // it, and either way the path finds its files.
    make_file(root + "/été/日本/MX.WLB", "library");
    std::string value = root + "/été/日本/";
    setenv("MX_DOS_TEST_VALUE", value.c_str(), 1);
    const char* got = dos_getenv("MX_DOS_TEST_VALUE");
    ASSERT_NE(nullptr, got);
    std::string expected = root + "/\x82t\x82/日本/";
    EXPECT_EQ(expected, got);
    char host[512];
    EXPECT_TRUE(dos_host_path((expected + "MX.WLB").c_str(), host, sizeof host));
    EXPECT_EQ(root + "/été/日本/MX.WLB", std::string(host));
    unsetenv("MX_DOS_TEST_VALUE");
}

}   // namespace
