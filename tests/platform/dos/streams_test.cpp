// The C runtime's streams: text and binary mode, words, the indicators,
// the access test and getcwd.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>

#include <cerrno>

#include "dos_test_dir.h"
#include "platform/dos.h"
#include "platform/dos/dos_crt_buffers.h"
#include "platform/dos_crt.h"
#include "tests/support/cases.h"
#include "tests/support/host_write_fault.h"

namespace {

using DosStreams = DosDir;

std::string read_all(DosFile* f) {
    std::string out;
    for (int c; (c = dos_fgetc(f)) != dos_eof;) out += static_cast<char>(c);
    return out;
}

std::string show(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7F ? "%c" : "<%02X>", c);
        out += hex;
    }
    return out;
}

TEST_F(DosStreams, TextModeWritesLineEndsAsCrLf) {
    DosFile* f = dos_fopen("out.asc", "w");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0, dos_fputs("a\nb", f));
    EXPECT_EQ('\n', dos_fputc('\n', f));
    EXPECT_EQ(12, dos_fprintf(f, "%6d%6d", 0, -32768));
    EXPECT_EQ(3u, dos_fwrite("\n\r\n", 1, 3, f));
    EXPECT_EQ(0, dos_fclose(f));
    EXPECT_EQ(show("a\r\nb\r\n     0-32768\r\n\r\r\n"), show(host_bytes("out.asc")));
}

TEST_F(DosStreams, TextModeReadsCrLfAndEndsAtCtrlZ) {
    struct Case {
        std::string raw, text;
    } cases[] = {
        {"12\r\n34\r\n", "12\n34\n"},
        {"a\rb", "a\rb"},   // a lone CR stays a CR
        {"a\r", "a\r"},
        {"\r\r\n", "\r\n"},
        {"a\nb", "a\nb"},
        {"ab\x1a"
         "cd\r\n",
         "ab"},   // Ctrl-Z ends the text
        {"\r\x1a", "\r"},
        {"\x1a", ""},
        {"", ""},
    };
    for_each_case(
        cases, [](const Case& c) { return show(c.raw); },
        [&](const Case& c) {
            make_file("in.asc", c.raw);
            DosFile* f = dos_fopen("IN.ASC", "r");
            ASSERT_NE(nullptr, f);
            std::string text;
            for (size_t i = 0; i < c.text.size(); ++i) {
                int ch = dos_fgetc(f);
                if (ch == dos_eof) break;
                text += static_cast<char>(ch);
            }
            EXPECT_EQ(show(c.text), show(text));
            EXPECT_EQ(0, dos_feof(f));   // only a read that finds nothing sets it
            EXPECT_EQ(dos_eof, dos_fgetc(f));
            EXPECT_EQ(1, dos_feof(f));
            EXPECT_EQ(0, dos_ferror(f));
            EXPECT_EQ(0, dos_fclose(f));
        });
}

TEST_F(DosStreams, TextModeCarriageReturnAtBufferBoundary) {
    struct Case {
        size_t before;
        std::string tail, text;
    } cases[] = {
        {65535, "\r\ny", "\ny"},      {65535, "\ry", "\ry"},      {65535, "\r", "\r"},
        {65535, "\r\x1a", "\r"},      {65536, "\r\ny", "\ny"},    {65534, "\r\ny", "\ny"},
        {131071, "\r\n\r\n", "\n\n"}, {131071, "\r\r\n", "\r\n"},
    };
    auto label = [](const Case& c) { return std::to_string(c.before) + " " + show(c.tail); };
    for_each_case(cases, label, [&](const Case& c) {
        make_file("big.asc", std::string(c.before, 'x') + c.tail);
        DosFile* f = dos_fopen("big.asc", "rt");
        ASSERT_NE(nullptr, f);
        std::string text = read_all(f);
        EXPECT_EQ(1, dos_feof(f));
        dos_fclose(f);
        ASSERT_GE(text.size(), c.before);
        EXPECT_EQ(std::string(c.before, 'x'), text.substr(0, c.before));
        EXPECT_EQ(show(c.text), show(text.substr(c.before)));
    });
}

// What DOS's text mode makes of raw bytes, one byte at a time.
std::string text_of(const std::string& raw) {
    std::string text;
    for (size_t i = 0; i < raw.size() && raw[i] != '\x1a'; ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text += raw[i];
    }
    return text;
}

TEST_F(DosStreams, TextModeAgreesWithByteByByteReadingAroundTheBuffersEnd) {
    // Tails of line ends, lone CRs and Ctrl-Z placed over the buffer's end,
    // read by getc and by fread.
    std::mt19937 random(1987);
    const char alphabet[] = {'a', '\r', '\n', '\r', '\x1a'};
    for (int round = 0; round < 120; ++round) {
        std::string raw(65530 + round % 8, 'x');
        for (int i = 0; i < 10; ++i) raw += alphabet[random() % (round % 3 == 0 ? 5 : 4)];
        make_file("t.asc", raw);
        DosFile* f = dos_fopen("t.asc", "r");
        ASSERT_NE(nullptr, f);
        std::string by_getc = read_all(f);
        dos_fclose(f);
        f = dos_fopen("t.asc", "r");
        std::string by_fread(raw.size() + 1, '\0');   // more than there is
        by_fread.resize(dos_fread(by_fread.data(), 1, by_fread.size(), f));
        EXPECT_EQ(1, dos_feof(f));
        dos_fclose(f);
        std::string expected = text_of(raw);
        EXPECT_EQ(show(expected.substr(65520)), show(by_getc.substr(65520))) << show(raw.substr(65520));
        EXPECT_EQ(expected, by_fread) << show(raw.substr(65520));
    }
}

TEST_F(DosStreams, BinaryModePassesEveryByte) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    all += "\r\n\x1a\r";
    DosFile* out = dos_fopen("all.bin", "w+b");
    ASSERT_NE(nullptr, out);
    for (unsigned char c : all) dos_fputc(c, out);
    EXPECT_EQ(0, dos_fclose(out));
    EXPECT_EQ(show(all), show(host_bytes("all.bin")));

    DosFile* in = dos_fopen("ALL.BIN", "r+b");
    ASSERT_NE(nullptr, in);
    EXPECT_EQ(show(all), show(read_all(in)));
    EXPECT_EQ(1, dos_feof(in));
    EXPECT_EQ(0, dos_fclose(in));

    in = dos_fopen("ALL.BIN", "rb");
    char block[300] = {};
    EXPECT_EQ(130u, dos_fread(block, 2, 150, in));   // 260 bytes: 130 whole items
    EXPECT_EQ(0, std::memcmp(block, all.data(), all.size()));
    EXPECT_EQ(1, dos_feof(in));
    dos_fclose(in);
}

// The host reads into and writes from the buffer's data as it stands; the
// kernel copies to and from a cache-line-aligned address about three times
// faster than to one a byte off it.
TEST_F(DosStreams, HostTransfersStartOnACacheLine) {
    make_file("data.bin", std::string(100, 'x'));
    const char* const modes[] = {"rb", "r", "r+b", "wb", "w", "a", "w+b"};
    for_each_case(modes, [](const char* mode) { return mode; }, [&](const char* mode) {
        DosFile* f = dos_fopen("DATA.BIN", mode);
        ASSERT_NE(nullptr, f);
        bool reading = mode[0] == 'r';
        if (reading) {
            ASSERT_EQ('x', dos_fgetc(f));
        } else {
            ASSERT_EQ('y', dos_fputc('y', f));
        }
        auto start = reinterpret_cast<uintptr_t>(reading ? f->read_pos - 1 : f->write_pos - 1);
        EXPECT_EQ(0u, start % 64);
        EXPECT_EQ(0, dos_fclose(f));
    });
}

TEST_F(DosStreams, WordsAreTwoLittleEndianBytes) {
    struct Case {
        std::string bytes;
        std::vector<int16_t> words;
    } cases[] = {
        {"", {}},
        {"\x34", {}},   // one odd byte gives end of file
        {"\x34\x12", {0x1234}},
        {std::string("\x00\x80\xff", 3), {-32768}},
        {std::string("\x00\x80\xff\xff", 4), {-32768, -1}},
    };
    for_each_case(
        cases, [](const Case& c) { return show(c.bytes); },
        [&](const Case& c) {
            make_file("w.int", c.bytes);
            DosFile* f = dos_fopen("W.INT", "r+b");
            ASSERT_NE(nullptr, f);
            std::vector<int16_t> words;
            int16_t w;
            while (dos_read_word(f, &w)) {
                EXPECT_EQ(0, dos_feof(f));
                words.push_back(w);
            }
            EXPECT_EQ(c.words, words);
            EXPECT_EQ(1, dos_feof(f));
            EXPECT_EQ(0, dos_ferror(f));
            dos_fclose(f);
        });

    // A word across the buffer's end.
    std::string big;
    for (int i = 0; i < 70000; ++i) big += static_cast<char>(i * 7);
    make_file("big.int", big);
    DosFile* f = dos_fopen("big.int", "rb");
    EXPECT_EQ(static_cast<unsigned char>(big[0]), dos_fgetc(f));
    size_t at = 1, bad = 0;
    int16_t w;
    while (dos_read_word(f, &w)) {
        uint16_t expect = static_cast<uint16_t>(static_cast<unsigned char>(big[at]) |
                                                static_cast<unsigned char>(big[at + 1]) << 8);
        bad += static_cast<uint16_t>(w) != expect;
        at += 2;
    }
    EXPECT_EQ(0u, bad);
    EXPECT_EQ(69999u, at);   // the last byte was taken alone and lost
    dos_fclose(f);

    DosFile* out = dos_fopen("words.prn", "w+b");
    for (int16_t v : {int16_t(-32768), int16_t(-1), int16_t(0), int16_t(0x0A0D)})
        EXPECT_TRUE(dos_write_word(out, v));
    EXPECT_EQ(0, dos_fclose(out));
    EXPECT_EQ(show(std::string("\x00\x80\xff\xff\x00\x00\x0d\x0a", 8)), show(host_bytes("words.prn")));
}

TEST_F(DosStreams, OutputFormattedInPlace) {
    DosFile* out = dos_fopen("fields.asc", "w");
    ASSERT_NE(nullptr, out);
    // Enough fields to cross the buffer's end several times.
    std::string expected;
    for (int i = 0; i < 40000; ++i) {
        char field[16];
        std::snprintf(field, sizeof field, "%6d", i - 20000);
        uint8_t* room = dos_put_room(out, 6);
        ASSERT_NE(nullptr, room) << i;
        std::memcpy(room, field, 6);
        dos_put_commit(out, 6);
        expected += field;
        if (i % 7 == 6) {
            dos_fputc('\n', out);
            expected += "\r\n";
        }
    }
    EXPECT_EQ(0, dos_fclose(out));
    EXPECT_EQ(expected, host_bytes("fields.asc"));

    DosFile* in = dos_fopen("fields.asc", "r");
    EXPECT_EQ(nullptr, dos_put_room(in, 6));             // not open for writing
    EXPECT_EQ(nullptr, dos_put_room(dos_stdout(), 6));   // the console takes no buffer
    dos_fclose(in);
}

TEST_F(DosStreams, ErrorIndicator) {
    // A full disk: the error shows at the latest when the output is flushed.
    DosFile* full = dos_fopen("full.asc", "w");
    ASSERT_NE(nullptr, full);
    {
        HostWriteFault disk(full->fd, 0, ENOSPC, 1000);
        dos_fputs("     1     2\n", full);
        EXPECT_EQ(dos_eof, dos_fflush(full));
        EXPECT_EQ(1, dos_ferror(full));
        EXPECT_EQ(dos_eof, dos_fclose(full));
    }

    full = dos_fopen("full.int", "wb");
    ASSERT_NE(nullptr, full);
    {
        HostWriteFault disk(full->fd, 0, ENOSPC, 1000);
        for (int i = 0; i < 100000; ++i) dos_write_word(full, static_cast<int16_t>(i));
        EXPECT_EQ(1, dos_ferror(full));   // the buffer filled and could not be written
        EXPECT_EQ(dos_eof, dos_fclose(full));
    }

    full = dos_fopen("full.asc", "w");
    {
        HostWriteFault disk(full->fd, 0, ENOSPC, 1000);
        dos_fputc('x', full);
        EXPECT_EQ(dos_eof, dos_fclose(full));   // no flush before: fclose still tells
    }
    // A failed "w" leaves no file where there was none.
    EXPECT_FALSE(host_exists("full.asc"));
    EXPECT_FALSE(host_exists("full.int"));

    // A read that fails (the unmapped first page of the process's own
    // memory) sets the error indicator, not the end of file.
    DosFile* broken = dos_fopen("/proc/self/mem", "rb");
    if (broken) {
        int16_t w;
        EXPECT_FALSE(dos_read_word(broken, &w));
        EXPECT_EQ(1, dos_ferror(broken));
        EXPECT_EQ(0, dos_feof(broken));
        dos_fclose(broken);
    }

    // Reading a stream opened only for writing fails; clearerr clears.
    DosFile* f = dos_fopen("out.txt", "w");
    EXPECT_EQ(dos_eof, dos_fgetc(f));
    EXPECT_EQ(1, dos_ferror(f));
    EXPECT_EQ(0, dos_feof(f));
    dos_clearerr(f);
    EXPECT_EQ(0, dos_ferror(f));
    EXPECT_EQ(0, dos_fclose(f));
}

// One write fails (a passing fault of the disk) and the stream goes on
// being written: the file holds exactly what reached it before the
// failure, with nothing after it, not at a later flush, not at close.
TEST_F(DosStreams, NothingReachesTheFileAfterAWriteError) {
    struct Case {
        const char* what;
        const char* mode;
        bool linked;   // a second hard link: "w" writes in place
    } cases[] = {
        {"read and write", "r+b", false},
        {"append", "ab", false},
        {"text append", "a", false},
        {"create over a linked file", "wb", true},
    };
    std::string bytes;
    for (int i = 0; i < 70000; ++i) bytes += static_cast<char>('a' + i % 26);
    for_each_case(cases, [&](const Case& c) {
        make_file("out.int", "");
        if (c.linked) {
            ASSERT_EQ(0, link("out.int", "other.int"));
        }
        DosFile* f = dos_fopen("OUT.INT", c.mode);
        ASSERT_NE(nullptr, f);
        {
            HostWriteFault fault(f->fd, 1000, EIO);
            dos_fwrite(bytes.data(), 1, bytes.size(), f);   // the first buffer full goes out
            EXPECT_EQ(1, host_write_failures());
            EXPECT_EQ(1, dos_ferror(f));
            dos_fputs("later", f);
            for (int i = 0; i < 10; ++i) dos_write_word(f, 0x4242);
            EXPECT_EQ(dos_eof, dos_fflush(f));
            EXPECT_EQ(dos_eof, dos_fclose(f));
        }
        EXPECT_EQ(bytes.substr(0, 1000), host_bytes("out.int"));
        std::filesystem::remove("out.int");
        std::filesystem::remove("other.int");
    });
}

// "w": the file named keeps its bytes until the stream is closed with all
// its output written; the new bytes are meanwhile in a file no directory
// search lists.
TEST_F(DosStreams, CreatingReplacesTheFileOnlyWhenClosedWell) {
    struct Case {
        const char* what;
        bool exists;
        int close;              // 0 dos_fclose, 1 dos_fclose_abandon, 2 a write error then dos_fclose
        std::string expected;   // the file afterwards; "-": none
    } cases[] = {
        {"replaced", true, 0, "new\r\n"}, {"abandoned", true, 1, "old"},
        {"write error", true, 2, "old"},  {"made", false, 0, "new\r\n"},
        {"not made", false, 1, "-"},      {"not made after a write error", false, 2, "-"},
    };
    for_each_case(cases, [&](const Case& c) {
        if (c.exists) make_file("SONG.ASC", "old", 0640);
        DosFile* f = dos_fopen("song.asc", "w");   // another case: the same file
        ASSERT_NE(nullptr, f);
        dos_fputs("new\n", f);
        dos_fflush(f);
        EXPECT_EQ(c.exists ? "old" : "", host_exists("SONG.ASC") ? host_bytes("SONG.ASC") : "");
        DosSearchRecord record;
        dos_set_dta(&record);
        int found = 0;
        for (int rc = dos_find_first("*.*", 0); rc == 0; rc = dos_find_next()) ++found;
        EXPECT_EQ(c.exists ? 1 : 0, found);
        if (c.close == 1) {
            EXPECT_EQ(0, dos_fclose_abandon(f));
        } else {
            if (c.close == 2) {
                HostWriteFault fault(f->fd, 0, EIO);
                dos_fputs("more", f);
                dos_fflush(f);
            }
            EXPECT_EQ(c.close == 0 ? 0 : dos_eof, dos_fclose(f));
        }
        if (c.expected == "-") {
            EXPECT_FALSE(host_exists("song.asc"));
            EXPECT_FALSE(host_exists("SONG.ASC"));
        } else {
            // A new file has its name as given.
            EXPECT_EQ(c.expected, host_bytes(c.exists ? "SONG.ASC" : "song.asc"));
        }
        if (c.exists) {
            struct stat st;
            ASSERT_EQ(0, stat("SONG.ASC", &st));
            EXPECT_EQ(0640u, st.st_mode & 0777);
        }
        int names = 0;
        for (const auto& e : std::filesystem::directory_iterator(".")) names += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(c.expected == "-" ? 0 : 1, names) << "no other name is left";
        std::filesystem::remove("SONG.ASC");
        std::filesystem::remove("song.asc");
    });
}

TEST_F(DosStreams, OpenModesAndErrno) {
    make_file("ro.int", "1234", 0444);
    make_file("song.asc", "old");
    make_dir("Sub");
    struct Case {
        const char* name;
        const char* mode;
        int dos_errno;   // 0: opens
    } cases[] = {
        {"RO.INT", "r+b", dos_eacces},   // read-only input refused for writing
        {"RO.INT", "rb", 0},
        {"RO.INT", "a", dos_eacces},
        {"NOPE.INT", "r", dos_enoent},
        {"NOPE\\X.INT", "r", dos_enoent},
        {"NOPE\\X.INT", "w", dos_enoent},
        {"SUB", "r", dos_eacces},
        {"*.ASC", "w", dos_enoent},
        {"SONG.ASC", "q", dos_einval},
        {"SONG.ASC", "rx", dos_einval},
    };
    for_each_case(cases, [&](const Case& c) {
        dos_errno = 0;
        DosFile* f = dos_fopen(c.name, c.mode);
        EXPECT_EQ(c.dos_errno == 0, f != nullptr) << c.mode;
        if (f)
            dos_fclose(f);
        else
            EXPECT_EQ(c.dos_errno, dos_errno) << c.mode;
    });
    EXPECT_FALSE(host_exists("*.ASC"));

    // "w" empties the file the lookup finds, under its own name.
    DosFile* f = dos_fopen("SONG.ASC", "w");
    dos_fputs("new\n", f);
    dos_fclose(f);
    EXPECT_EQ("new\r\n", host_bytes("song.asc"));
    EXPECT_FALSE(host_exists("SONG.ASC"));

    // "a" appends; in text mode before a final Ctrl-Z.
    make_file("log.txt", "one\r\n\x1a");
    f = dos_fopen("LOG.TXT", "a");
    dos_fputs("two\n", f);
    dos_fclose(f);
    EXPECT_EQ(show("one\r\ntwo\r\n"), show(host_bytes("log.txt")));
    f = dos_fopen("LOG.TXT", "a+b");
    EXPECT_EQ('o', dos_fgetc(f));
    dos_fputs("3", f);
    dos_fclose(f);
    EXPECT_EQ(show("one\r\ntwo\r\n3"), show(host_bytes("log.txt")));

    // "r+" reads and writes in place; filelength gives the handle's file.
    f = dos_fopen("SONG.ASC", "r+b");
    EXPECT_EQ('n', dos_fgetc(f));
    EXPECT_EQ(5, dos_filelength(dos_fileno(f)));
    dos_fputc('E', f);
    EXPECT_EQ(0, dos_fclose(f));
    EXPECT_EQ("nEw\r\n", host_bytes("song.asc"));
    EXPECT_EQ(-1, dos_filelength(77));
    EXPECT_EQ(dos_ebadf, dos_errno);
}

TEST_F(DosStreams, SwitchingBetweenReadingAndWriting) {
    struct Case {
        const char* mode;
        int reads;           // characters read before the write
        std::string after;   // the file after writing "X"
    } cases[] = {
        {"r+b", 1, "aX\r\ncd\r\n"},
        {"r+", 1, "aX\r\ncd\r\n"},   // each unread line end counts as its CR LF
        {"r+", 3, "ab\r\nXd\r\n"},
        {"r+", 6, "ab\r\ncd\r\nX"},   // at the end of the text
        {"w+", 0, "X"},
    };
    for_each_case(
        cases, [](const Case& c) { return std::string(c.mode) + ", " + std::to_string(c.reads) + " read"; },
        [&](const Case& c) {
            make_file("rw.asc", "ab\r\ncd\r\n");
            DosFile* f = dos_fopen("rw.asc", c.mode);
            ASSERT_NE(nullptr, f);
            for (int i = 0; i < c.reads; ++i) dos_fgetc(f);
            dos_fputc('X', f);
            EXPECT_EQ(0, dos_fclose(f));
            EXPECT_EQ(show(c.after), show(host_bytes("rw.asc")));
        });
    // Written, then read back through the same stream after a flush.
    DosFile* f = dos_fopen("both.asc", "w+");
    dos_fputs("12\n", f);
    EXPECT_EQ(0, dos_fflush(f));
    EXPECT_EQ(dos_eof, dos_fgetc(f));   // the file position is after the output
    EXPECT_EQ(1, dos_feof(f));
    EXPECT_EQ(0, dos_fclose(f));
    EXPECT_EQ("12\r\n", host_bytes("both.asc"));
}

// Text given back counts the file's own bytes: a line ended by LF alone,
// a lone CR, a line read halfway.
TEST_F(DosStreams, GivingBackTextCountsTheFilesBytes) {
    make_file("lf.asc", "ab\ncd\r\ne\rf\r\n");
    DosFile* f = dos_fopen("lf.asc", "r+");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ('a', dos_fgetc(f));
    dos_fputc('X', f);
    EXPECT_EQ(0, dos_fflush(f));
    for (int c : {'\n', 'c', 'd', '\n', 'e', '\r'}) EXPECT_EQ(c, dos_fgetc(f));
    dos_fputc('Y', f);
    EXPECT_EQ(0, dos_fclose(f));
    EXPECT_EQ(show("aX\ncd\r\ne\rY\r\n"), show(host_bytes("lf.asc")));
}

TEST_F(DosStreams, UngetcAndFcloseall) {
    make_file("n.asc", "  12\r\n");
    DosFile* a = dos_fopen("n.asc", "r");
    DosFile* b = dos_fopen("m.asc", "w");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(' ', dos_fgetc(a));
    EXPECT_EQ('#', dos_ungetc('#', a));
    EXPECT_EQ('#', dos_fgetc(a));
    EXPECT_EQ(" 12\n", read_all(a));
    EXPECT_EQ('\n', dos_ungetc('\n', a));   // clears the end of file
    EXPECT_EQ(0, dos_feof(a));
    EXPECT_EQ('\n', dos_fgetc(a));
    EXPECT_EQ(dos_eof, dos_ungetc(dos_eof, a));
    dos_fputs("x\n", b);
    EXPECT_EQ(2, dos_fcloseall());
    EXPECT_EQ("x\r\n", host_bytes("m.asc"));
    EXPECT_EQ(dos_eof, dos_fclose(a));   // already closed
}

TEST_F(DosStreams, AccessTest) {
    make_file("rw.asc", "x");
    make_file("ro.int", "x", 0444);
    make_dir("Sub");
    struct Case {
        const char* name;
        int mode, result, dos_errno;
    } cases[] = {
        {"RW.ASC", 0, 0, 0},
        {"RW.ASC", 2, 0, 0},
        {"rw.asc", 4, 0, 0},
        {"Rw.Asc", 6, 0, 0},
        {"RO.INT", 0, 0, 0},
        {"RO.INT", 4, 0, 0},
        {"RO.INT", 2, -1, dos_eacces},   // the read-only rule holds for root too
        {"RO.INT", 6, -1, dos_eacces},
        {"NOPE.ASC", 2, -1, dos_enoent},
        {"NOPE.ASC", 4, -1, dos_enoent},
        {"NOPE\\RW.ASC", 4, -1, dos_enoent},
        {"SUB", 0, 0, 0},
        {"SUB", 2, -1, dos_eacces},   // no file to write or read there
        {"SUB", 4, -1, dos_eacces},
        {"*.ASC", 4, -1, dos_enoent},
        {"RW.ASC", 1, -1, dos_einval},
        {"", 0, -1, dos_enoent},
    };
    for_each_case(cases, [&](const Case& c) {
        dos_errno = 0;
        EXPECT_EQ(c.result, dos_access(c.name, c.mode)) << c.mode;
        EXPECT_EQ(c.dos_errno, dos_errno) << c.mode;
    });
}

TEST_F(DosStreams, GetcwdWithDriveAndLimit) {
    char buffer[39];
    ASSERT_EQ(0, chdir("/"));
    ASSERT_NE(nullptr, dos_getcwd(buffer, sizeof buffer));
    EXPECT_STREQ("C:\\", buffer);
    ASSERT_EQ(0, chdir(root.c_str()));
    std::string expected = dos_root().substr(0, 2) + dos_root().substr(2);
    char wide[100];
    ASSERT_NE(nullptr, dos_getcwd(wide, sizeof wide));
    EXPECT_EQ(expected, wide);
    EXPECT_EQ(nullptr, dos_getcwd(wide, static_cast<int>(expected.size())));   // no room for the zero
    EXPECT_EQ(dos_erange, dos_errno);
    EXPECT_NE(nullptr, dos_getcwd(wide, static_cast<int>(expected.size()) + 1));
}

}   // namespace

namespace {

// A stream on a descriptor the host opened: a pipe here, with the same
// translation as a named file's, the descriptor the stream's to close.
TEST_F(DosStreams, AHostDescriptorBecomesAStream) {
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    DosFile* out = dos_fdopen(ends[1], "w");
    DosFile* in = dos_fdopen(ends[0], "r");
    ASSERT_NE(nullptr, out);
    ASSERT_NE(nullptr, in);
    EXPECT_EQ(0, dos_fputs("12\n34\x1a"
                           "56",
                           out));
    EXPECT_EQ(0, dos_fclose(out));
    EXPECT_EQ(-1, fcntl(ends[1], F_GETFD)) << "closed with its stream";
    EXPECT_EQ("12\n34", read_all(in));
    EXPECT_TRUE(dos_feof(in));
    EXPECT_EQ(0, dos_fclose(in));
    // A mode that is not one direction: refused, and the descriptor closed.
    for (const char* mode : {"r+", "a", "x"}) {
        int fd = open("/dev/null", O_RDONLY);
        EXPECT_EQ(nullptr, dos_fdopen(fd, mode)) << mode;
        EXPECT_EQ(dos_einval, dos_errno) << mode;
        EXPECT_EQ(-1, fcntl(fd, F_GETFD)) << mode;
    }
}

}   // namespace
