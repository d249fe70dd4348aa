// Names that are no files: a named pipe, character devices and a socket are
// refused by every open, create and stream at once (never waiting for a
// writer or a reader), are left as they are, have no length, and the
// access test tells them apart from files and directories.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "dos_test_dir.h"
#include "platform/dos.h"
#include "platform/dos_crt.h"
#include "tests/support/cases.h"

namespace {

class DosNotFiles : public DosDir {
protected:
    int socket_fd = -1;

    void SetUp() override {
        DosDir::SetUp();
        ASSERT_EQ(0, mkfifo("PIPE.INT", 0666));
        socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket_fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, "SOCK.INT");
        ASSERT_EQ(0, bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
        ASSERT_EQ(0, listen(socket_fd, 1));
    }
    void TearDown() override {
        if (socket_fd >= 0) close(socket_fd);
        DosDir::TearDown();
    }
};

// Each as input, output and anything between; the pipe has no writer and
// no reader, so any open that waited would hang the test.
const char* const not_file_names[] = {"PIPE.INT", "pipe.int", "SOCK.INT", "/dev/zero", "\\dev\\null"};

TEST_F(DosNotFiles, EveryOpenRefusesAtOnce) {
    for (const char* name : not_file_names) {
        SCOPED_TRACE(name);
        uint16_t h = 0;
        for (uint8_t access = 0; access < 3; ++access)
            EXPECT_EQ(5, dos_open(name, access, &h)) << int{access};
        EXPECT_EQ(5, dos_create(name, &h));
        for (const char* mode : {"r", "rb", "r+b", "w", "w+b", "a", "ab"}) {
            dos_errno = 0;
            EXPECT_EQ(nullptr, dos_fopen(name, mode)) << mode;
            EXPECT_EQ(dos_eacces, dos_errno) << mode;
        }
    }
    // Left as they were: not emptied, not replaced by a file.
    struct stat st;
    ASSERT_EQ(0, lstat("PIPE.INT", &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(0, lstat("SOCK.INT", &st));
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(0, stat("/dev/null", &st));
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(DosNotFiles, AccessTestTellsThemApart) {
    make_file("SONG.INT", "x");
    make_dir("DIR.INT");
    struct Case {
        const char* name;
        int mode, result, error;
    } cases[] = {
        {"PIPE.INT", 4, -1, dos_enodev},
        {"PIPE.INT", 2, -1, dos_enodev},
        {"PIPE.INT", 0, 0, 0},
        {"SOCK.INT", 4, -1, dos_enodev},
        {"/dev/zero", 4, -1, dos_enodev},
        {"/dev/null", 2, -1, dos_enodev},
        {"DIR.INT", 4, -1, dos_eacces},
        {"SONG.INT", 6, 0, 0},
        {"NONE.INT", 4, -1, dos_enoent},
    };
    auto label = [](const Case& c) { return std::string(c.name) + " mode " + std::to_string(c.mode); };
    for_each_case(cases, label, [&](const Case& c) {
        dos_errno = 0;
        EXPECT_EQ(c.result, dos_access(c.name, c.mode));
        EXPECT_EQ(c.error, dos_errno);
    });
}

TEST_F(DosNotFiles, OnlyAFileHasALength) {
    make_file("SONG.INT", "0123456789");
    DosFile* song = dos_fopen("SONG.INT", "rb");
    ASSERT_NE(nullptr, song);
    EXPECT_EQ(10, dos_filelength(dos_fileno(song)));
    dos_fclose(song);
    // The standard devices and a stream on a pipe the process holds.
    for (uint16_t device = 0; device < 5; ++device) EXPECT_EQ(-1, dos_file_length(device)) << device;
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    DosFile* piped = dos_fdopen(ends[0], "rb");
    ASSERT_NE(nullptr, piped);
    dos_errno = 0;
    EXPECT_EQ(-1, dos_filelength(dos_fileno(piped)));
    EXPECT_EQ(dos_ebadf, dos_errno);
    // The stream still reads what the pipe carries.
    ASSERT_EQ(2, write(ends[1], "ab", 2));
    close(ends[1]);
    EXPECT_EQ('a', dos_fgetc(piped));
    EXPECT_EQ('b', dos_fgetc(piped));
    EXPECT_EQ(dos_eof, dos_fgetc(piped));
    EXPECT_EQ(0, dos_fclose(piped));
}

}   // namespace
