// mxconv: the program's translations as a command, byte for byte what the
// main menu writes, with its exit statuses and messages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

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

// build/mxconv with `args`, standard input from `in` (a file name, or
// /dev/null), its two outputs caught in files.
Result mxconv(const std::vector<std::string>& args, const std::string& in = "/dev/null") {
    std::string program = binary_dir() + "/mxconv";
    std::vector<char*> argv{program.data()};
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "STDOUT.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "STDERR.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    int status = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file("STDOUT.TXT"), read_file("STDERR.TXT")};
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

}   // namespace
