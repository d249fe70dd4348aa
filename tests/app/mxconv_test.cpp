// mxconv: the program's translations as a command, byte for byte what the
// main menu writes, with its exit statuses and messages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "tests/support/app_run.h"

extern char** environ;

namespace {

std::string binary_dir() {
    const char* dir = std::getenv("MX_BINARY_DIR");
    return dir != nullptr ? dir : MX_BINARY_DIR;
}

struct Result {
    int status;
    std::string out, err;
};

std::string mxconv_path() { return binary_dir() + "/mxconv"; }

// `argv` spawned with standard input from `in` (a file name, or /dev/null)
// and standard error caught in a file; standard output caught in a file
// too, or given as the descriptor `out_fd`. The files are removed.
Result spawn(std::vector<std::string> args, const std::string& in, int out_fd = -1) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    if (out_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "STDOUT.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "STDERR.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file("STDOUT.TXT"), read_file("STDERR.TXT")};
    std::remove("STDOUT.TXT");
    std::remove("STDERR.TXT");
    return r;
}

// build/mxconv with `args`.
Result mxconv(const std::vector<std::string>& args, const std::string& in = "/dev/null") {
    std::vector<std::string> argv{mxconv_path()};
    argv.insert(argv.end(), args.begin(), args.end());
    return spawn(argv, in);
}

// A shell command line, where the shell's redirections are the point;
// $MXCONV names the program. Never waits long for a command that hangs.
Result shell(const std::string& command) {
    setenv("MXCONV", mxconv_path().c_str(), 1);
    return spawn({"/bin/sh", "-c", "timeout 20 /bin/sh -c '" + command + "'"}, "/dev/null");
}

std::string random_bytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

TEST(Mxconv, SameBytesAsTheProgramInAllFourDirections) {
    ScratchDir dir;
    const std::string binary = random_bytes(14 * 50 + 3, 1);
    write_file("IN.INT", binary);
    write_file("IN.PRN", binary);
    // The program: items 0 and 1 from the binary files, then 2 and 3 from the texts it made.
    {
        AppRun app;
        write_file("IN.INT", binary);
        write_file("IN.PRN", binary);
        app.sim.key(key::enter).type("in.int").keys({key::enter, key::enter});
        app.sim.after(1.0).keys({key::down, key::enter, key::ctrl('y')}).type("in.prn").key(key::enter);
        app.sim.key(key::ctrl('y')).type("page.asc").key(key::enter);
        app.sim.after(1.0).keys({key::down, key::enter, key::ctrl('y')}).type("in.asc").key(key::enter);
        app.sim.key(key::ctrl('y')).type("back.int").key(key::enter);
        app.sim.after(1.0).keys({key::down, key::enter, key::ctrl('y')}).type("page.asc").key(key::enter);
        app.sim.key(key::ctrl('y')).type("back.prn").key(key::enter);
        app.sim.after(1.0).key(key::escape);
        ASSERT_EQ(app.run(), 0);
        for (const char* name : {"IN.ASC", "PAGE.ASC", "BACK.INT", "BACK.PRN"}) {
            std::string made = read_file(name);
            ASSERT_NE(made, "<missing>") << name;
            write_file(dir / name, made);
        }
    }
    struct Case {
        const char* direction;
        const char* in;
        const char* program_made;
    };
    const Case cases[] = {{"int2asc", "IN.INT", "IN.ASC"},
                          {"prn2asc", "IN.PRN", "PAGE.ASC"},
                          {"asc2int", "IN.ASC", "BACK.INT"},
                          {"asc2prn", "PAGE.ASC", "BACK.PRN"}};
    for (const Case& c : cases) {
        Result r = mxconv({c.direction, c.in, "OUT"});
        EXPECT_EQ(r.status, 0) << c.direction << r.err;
        EXPECT_EQ(read_file("OUT"), read_file(c.program_made)) << c.direction;
        std::remove("OUT");
        // And through the standard streams.
        r = mxconv({c.direction, "-", "-"}, c.in);
        EXPECT_EQ(r.status, 0) << c.direction << r.err;
        EXPECT_EQ(r.out, read_file(c.program_made)) << c.direction << " through - -";
    }
    EXPECT_EQ(read_file("BACK.INT"), binary.substr(0, binary.size() - 1));
}

TEST(Mxconv, StatusesAndMessages) {
    ScratchDir dir;
    write_file("SONG.INT", random_bytes(28, 2));
    write_file("BAD.ASC", "1 2 x\r\n");
    write_file("BIG.ASC", "40000\r\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string err;   // contained in standard error
    };
    const Case cases[] = {
        {"bad text", {"asc2int", "BAD.ASC", "OUT1"}, 1, "mxconv: Instrument file read error."},
        {"out of range", {"asc2prn", "BIG.ASC", "OUT2"}, 1, "mxconv: Page file read error."},
        {"a full disk", {"-f", "int2asc", "SONG.INT", "/dev/full"}, 1, "mxconv: File write error."},
        {"no input", {"int2asc", "NONE.INT", "OUT3"}, 3, "Filename error: NONE.INT "},
        {"output is the input",
         {"-f", "int2asc", "SONG.INT", "song.int"},
         3,
         "Output file is the input file."},
        {"no arguments", {}, 2, "Usage: mxconv"},
        {"unknown direction", {"int2txt", "SONG.INT", "OUT4"}, 2, "unknown direction"},
        {"unknown option", {"-x", "int2asc", "SONG.INT", "OUT5"}, 2, "unknown option"},
    };
    for (const Case& c : cases) {
        Result r = mxconv(c.args);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": " << r.err;
    }
    EXPECT_EQ(read_file("SONG.INT").size(), 28u) << "the input keeps its bytes";
    Result help = mxconv({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("int2asc"), std::string::npos);
    Result version = mxconv({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("mxconv"), std::string::npos);
}

TEST(Mxconv, NeverReplacesWithoutForce) {
    ScratchDir dir;
    write_file("SONG.INT", random_bytes(14, 3));
    write_file("SONG.ASC", "mine");
    Result r = mxconv({"int2asc", "SONG.INT", "SONG.ASC"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("File already exists"), std::string::npos) << r.err;
    EXPECT_EQ(read_file("SONG.ASC"), "mine");
    // Another case names the same file on this system's DOS side.
    r = mxconv({"int2asc", "SONG.INT", "song.asc"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(read_file("SONG.ASC"), "mine");
    r = mxconv({"-f", "int2asc", "SONG.INT", "SONG.ASC"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file("SONG.ASC"), "mine");
}

TEST(Mxconv, StandardStreamsFollowTheFileRules) {
    ScratchDir dir;
    const std::string song = random_bytes(14 * 20, 4);
    struct Case {
        const char* what;
        const char* command;
        int status;
        const char* err;   // contained in standard error
    };
    const Case cases[] = {
        {"output added to the input", "$MXCONV int2asc X.INT - >> X.INT", 3, "X.INT"},
        {"output over the input, read and write", "$MXCONV int2asc X.INT - 1<> X.INT", 3, "X.INT"},
        {"input read from the output", "$MXCONV -f asc2int - X.INT < X.INT", 3, "X.INT"},
        {"both standard streams one file", "$MXCONV int2asc - - < X.INT >> X.INT", 3, "standard"},
        {"closed standard input", "$MXCONV int2asc - OUT.ASC <&-", 3, "standard input"},
        {"closed standard output", "$MXCONV int2asc X.INT - >&-", 3, "standard output"},
        {"closed standard output, a named output", "$MXCONV int2asc X.INT OUT2.ASC >&-", 0, ""},
    };
    for (const Case& c : cases) {
        write_file("X.INT", song);
        Result r = shell(c.command);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(read_file("X.INT"), song) << c.what << ": the input keeps its bytes";
        if (c.status != 0) {
            EXPECT_FALSE(file_exists("OUT.ASC")) << c.what;
        }
    }
    EXPECT_EQ(read_file("OUT2.ASC").size(), 20u * 44 + 2);
}

TEST(Mxconv, AnOutputPipeWithoutItsReaderIsAWriteError) {
    ScratchDir dir;
    write_file("BIG.INT", random_bytes(14 * 100000, 5));
    // The reader leaves after ten bytes, with SIGPIPE as the shell leaves it.
    Result r = shell("($MXCONV int2asc BIG.INT - 2>ERR; echo $? > STATUS) | head -c 10 > /dev/null");
    EXPECT_EQ(read_file("STATUS"), "1\n");
    EXPECT_NE(read_file("ERR").find("File write error."), std::string::npos) << read_file("ERR");
    // No reader at all: the pipe's read end is closed before the start.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    r = spawn({mxconv_path(), "int2asc", "BIG.INT", "-"}, "/dev/null", ends[1]);
    close(ends[1]);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("File write error."), std::string::npos) << r.err;
    // A named pipe that no one reads: refused at once, never waited for.
    ASSERT_EQ(mkfifo("FIFO", 0644), 0);
    r = shell("$MXCONV -f int2asc BIG.INT FIFO");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("FIFO"), std::string::npos) << r.err;
}

}   // namespace
