// mxconv: the program's translations as a command, byte for byte what the
// main menu writes, with its exit statuses and messages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "tests/support/app_run.h"
#include "tests/support/cases.h"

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
    for_each_case(
        cases, [](const Case& c) { return c.direction; },
        [&](const Case& c) {
            Result r = mxconv({c.direction, c.in, "OUT"});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(read_file("OUT"), read_file(c.program_made));
            std::remove("OUT");
            // And through the standard streams.
            r = mxconv({c.direction, "-", "-"}, c.in);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, read_file(c.program_made)) << "through - -";
        });
    EXPECT_EQ(read_file("BACK.INT"), binary.substr(0, binary.size() - 1));
}

TEST(Mxconv, StatusesAndMessages) {
    ScratchDir dir;
    write_file("SONG.INT", random_bytes(28, 2));
    write_file("BAD.ASC", "1 2 x\r\n");
    write_file("BIG.ASC", "40000\r\n");
    mkdir("FOLDER.INT", 0755);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;   // contained in standard error
    };
    const Case cases[] = {
        {"bad text", {"asc2int", "BAD.ASC", "OUT1"}, 1, "mxconv: BAD.ASC:1:5: not a number: 'x'\n"},
        {"out of range",
         {"asc2prn", "BIG.ASC", "OUT2"},
         1,
         "mxconv: BIG.ASC:1:1: out of range -32768..32767: 40000\n"},
        {"a full disk",
         {"-f", "int2asc", "SONG.INT", "/dev/full"},
         1,
         "mxconv: /dev/full: File write error."},
        {"no input", {"int2asc", "NONE.INT", "OUT3"}, 3, "mxconv: NONE.INT: No such file or directory"},
        {"a directory as input", {"int2asc", "FOLDER.INT", "OUT4"}, 3, "mxconv: FOLDER.INT: Is a directory"},
        {"a directory as output",
         {"-f", "int2asc", "SONG.INT", "FOLDER.INT"},
         3,
         "FOLDER.INT: Is a directory"},
        // Not "File already exists. Use -f", which -f would not mend.
        {"a directory as output, no -f",
         {"int2asc", "SONG.INT", "FOLDER.INT"},
         3,
         "FOLDER.INT: Is a directory"},
        {"no such folder", {"int2asc", "SONG.INT", "NONE/OUT"}, 3, "NONE/OUT: No such file or directory"},
        {"output is the input",
         {"-f", "int2asc", "SONG.INT", "./SONG.INT"},
         3,
         "./SONG.INT: Output file is the input file (SONG.INT)."},
        {"no arguments", {}, 2, "Try 'mxconv --help'"},
        {"no files", {"int2asc"}, 2, "missing files"},
        {"unknown direction", {"int2txt", "SONG.INT", "OUT5"}, 2, "mxconv: unknown direction 'int2txt'"},
        {"unknown option", {"-x", "int2asc", "SONG.INT", "OUT6"}, 2, "mxconv: invalid option -- 'x'"},
        {"unknown long option", {"--fast", "int2asc", "SONG.INT", "OUT7"}, 2, "unrecognized option '--fast'"},
        {"jobs not a number", {"-j", "many", "int2asc", "SONG.INT"}, 2, "invalid number of jobs"},
        {"option without its value", {"int2asc", "SONG.INT", "-o"}, 2, "requires an argument -- 'o'"},
        // As "$DIR" of a script where DIR is not set: two files would be IN OUT.
        {"an empty folder",
         {"-f", "-o", "", "int2asc", "BAD.ASC", "SONG.INT"},
         2,
         "mxconv: -o: no folder named"},
        {"an empty folder, long option",
         {"-f", "--output-dir=", "int2asc", "BAD.ASC", "SONG.INT"},
         2,
         "mxconv: -o: no folder named"},
    };
    for_each_case(cases, [](const Case& c) {
        Result r = mxconv(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    });
    for (const char* made : {"OUT1", "OUT2", "OUT3", "OUT4", "OUT5", "OUT6", "OUT7", "SONG.ASC"})
        EXPECT_FALSE(file_exists(made)) << made << ": a failed conversion leaves no new name";
    EXPECT_EQ(read_file("SONG.INT").size(), 28u) << "the input keeps its bytes";
    Result help = mxconv({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("int2asc"), std::string::npos);
    Result version = mxconv({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("mxconv"), std::string::npos);
    // Text that cannot be written is no success.
    for (const char* option : {"--help", "--version"}) {
        Result r = shell(std::string("$MXCONV ") + option + " > /dev/full");
        EXPECT_EQ(r.status, 1) << option;
        EXPECT_EQ(r.err, "mxconv: standard output: File write error.\n") << option;
        r = shell(std::string("$MXCONV ") + option + " >&-");
        EXPECT_EQ(r.status, 3) << option;
        EXPECT_EQ(r.err, "mxconv: standard output: Bad file descriptor\n") << option;
    }
}

// Two names are IN OUT: a glob that happens to match two inputs must not
// write one over the other, even with -f.
TEST(Mxconv, NeverWritesOverAFileNamedAsAnInput) {
    ScratchDir dir;
    const std::string a_int = random_bytes(28, 4), b_int = random_bytes(14, 5);
    write_file("A.INT", a_int);
    write_file("B.int", b_int);
    write_file("A.ASC", "     1\r\n");
    write_file("B.ASC", "     2\r\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* out;
        std::string kept;
    };
    const Case cases[] = {
        {"binary over binary", {"-f", "int2asc", "A.INT", "B.int"}, "B.int", b_int},
        {"binary over binary, many at a time",
         {"-f", "-j", "8", "int2asc", "A.INT", "B.int"},
         "B.int",
         b_int},
        {"text over text", {"-f", "asc2int", "A.ASC", "B.ASC"}, "B.ASC", "     2\r\n"},
    };
    for_each_case(cases, [](const Case& c) {
        Result r = mxconv(c.args);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find(std::string(c.out) + ": Output file is named as an input"), std::string::npos)
            << r.err;
        EXPECT_EQ(read_file(c.out), c.kept);
    });
    // An output named as an output still is replaced.
    write_file("C.INT", "old");
    Result r = mxconv({"-f", "asc2int", "A.ASC", "C.INT"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file("C.INT").size(), 2u);
}

TEST(Mxconv, NeverReplacesWithoutForce) {
    ScratchDir dir;
    write_file("SONG.INT", random_bytes(14, 3));
    write_file("SONG.ASC", "mine");
    symlink("SONG.ASC", "LINK.ASC");
    for (const char* out : {"SONG.ASC", "LINK.ASC"}) {
        Result r = mxconv({"int2asc", "SONG.INT", out});
        EXPECT_EQ(r.status, 3) << out;
        EXPECT_NE(r.err.find(std::string(out) + ": File already exists"), std::string::npos) << r.err;
        EXPECT_EQ(read_file("SONG.ASC"), "mine");
    }
    // Another case is another file here.
    Result r = mxconv({"int2asc", "SONG.INT", "song.asc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file("SONG.ASC"), "mine");
    r = mxconv({"-f", "int2asc", "SONG.INT", "SONG.ASC"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file("SONG.ASC"), read_file("song.asc"));
    // Through the link: the link stays, its target gets the bytes.
    write_file("SONG.ASC", "mine");
    r = mxconv({"-f", "int2asc", "SONG.INT", "LINK.ASC"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file("SONG.ASC"), read_file("song.asc"));
    struct stat st;
    EXPECT_TRUE(lstat("LINK.ASC", &st) == 0 && S_ISLNK(st.st_mode));
}

// The usual round trip with a typo in the text: the old binary keeps its
// bytes, and nothing new is left beside it; a good text replaces it with
// its permission bits kept.
TEST(Mxconv, AFailedConversionKeepsTheOldOutput) {
    ScratchDir dir;
    const std::string song = random_bytes(14 * 40, 8);
    write_file("SONG.INT", song);
    chmod("SONG.INT", 0640);
    ASSERT_EQ(mxconv({"int2asc", "SONG.INT", "SONG.ASC"}).status, 0);
    std::string text = read_file("SONG.ASC");
    write_file("TYPO.ASC", text.substr(0, 44 * 20) + "  12x4" + text.substr(44 * 20 + 6));
    Result r = mxconv({"-f", "asc2int", "TYPO.ASC", "SONG.INT"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(read_file("SONG.INT"), song);
    write_file("EDITED.ASC", " 1 2 3 4 5 6 7\r\n");
    r = mxconv({"-f", "asc2int", "EDITED.ASC", "SONG.INT"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file("SONG.INT"), words({1, 2, 3, 4, 5, 6, 7}));
    struct stat st;
    ASSERT_EQ(stat("SONG.INT", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    size_t entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 4u) << "SONG.INT, SONG.ASC, TYPO.ASC, EDITED.ASC and nothing else";
}

// Where the text is wrong, as a text editor counts lines and columns.
TEST(Mxconv, SaysWhereTheTextIsWrong) {
    ScratchDir dir;
    struct Case {
        const char* name;
        const char* text;
        const char* direction;
        const char* message;
    };
    const Case cases[] = {
        {"a letter after a record", "     1     2     3     4     5     6     7\r\n    12     x\r\n",
         "asc2int", "SONG.ASC:2:12: not a number: 'x'"},
        {"LF line ends and a tab", "1 2 3 4 5 6\n1 2\n\t-y\n", "asc2prn", "SONG.ASC:3:3: not a number: 'y'"},
        {"a number too big", "1 2 3 4 5 6 7\r\n 1 40000\r\n", "asc2int",
         "SONG.ASC:2:4: out of range -32768..32767: 40000"},
        {"a number too small", "-32769\r\n", "asc2prn", "SONG.ASC:1:1: out of range -32768..32767: -32769"},
        {"a character beyond ASCII", "1 2 3 4 5 6\r\n\xc3\xa9\r\n", "asc2prn",
         "SONG.ASC:2:1: not a number: '\xc3\xa9'"},
        // Shown so that it can be read, and never sent to the terminal as it is.
        {"an escape character", "1 2 \x1b[2J\r\n", "asc2prn", "SONG.ASC:1:5: not a number: '\\x1b'"},
        {"a control character", "1 2\x7f\r\n", "asc2prn", "SONG.ASC:1:4: not a number: '\\x7f'"},
    };
    for_each_case(cases, [](const Case& c) {
        write_file("SONG.ASC", c.text);
        Result r = mxconv({c.direction, "SONG.ASC", "-"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("mxconv: ") + c.message + "\n");
        // Nothing past the last good record.
        size_t record = std::string(c.direction) == "asc2int" ? 14 : 12;
        EXPECT_EQ(r.out.size() % record, 0u) << r.out.size();
    });
    // A NUL byte is a character like the others, not the text's end.
    write_file("SONG.ASC", std::string("1 2\0 3\r\n", 8));
    Result r = mxconv({"asc2prn", "SONG.ASC", "-"});
    EXPECT_EQ(r.err, "mxconv: SONG.ASC:1:4: not a number: '\\x00'\n");
    write_file("SONG.ASC", "1 2 3 4 5 6 7\r\n 8 9 x\r\n");
    r = mxconv({"asc2int", "-", "-"}, "SONG.ASC");
    EXPECT_EQ(r.err, "mxconv: standard input:2:6: not a number: 'x'\n");
    EXPECT_EQ(r.out, words({1, 2, 3, 4, 5, 6, 7}));
}

// Names as Linux has them: none goes through DOS's name rules.
TEST(Mxconv, TakesLinuxNamesAsTheyAre) {
    ScratchDir dir;
    const std::string song = random_bytes(14 * 30 + 5, 6);
    write_file("REF.INT", song);
    ASSERT_EQ(mxconv({"int2asc", "REF.INT", "REF.ASC"}).status, 0);
    const std::string text = read_file("REF.ASC");
    const std::string long_name(200, 'n');
    struct Case {
        std::string name;   // the input
        std::string made;   // the name of the FILE form's output
    };
    const Case cases[] = {
        {"a*b.int", "a*b.ASC"},
        {"q?.int", "q?.ASC"},
        {"x:y.int", "x:y.ASC"},
        {"tab\tname.int", "tab\tname.ASC"},
        {"trailing.", "trailing.ASC"},
        {"no_extension", "no_extension.ASC"},
        {"two.dots.Int", "two.dots.ASC"},
        {".hidden", ".hidden.ASC"},
        {long_name + ".int", long_name + ".ASC"},
        {"-f", "-f.ASC"},
    };
    for_each_case(
        cases, [&](const Case& c) { return c.name; },
        [&](const Case& c) {
            write_file(c.name, song);
            Result r = mxconv({"int2asc", "--", c.name, "OUT.ASC"});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(read_file("OUT.ASC"), text);
            std::remove("OUT.ASC");
            r = mxconv({"int2asc", "--", c.name});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(read_file(c.made), text);
            // Again: the output is there now, and kept.
            r = mxconv({"int2asc", "--", c.name});
            EXPECT_EQ(r.status, 3);
            EXPECT_NE(r.err.find(c.made + ": File already exists"), std::string::npos) << r.err;
        });
}

// A folder of 200 files of mixed sizes, one of them bad, converted several
// at a time: the same bytes as one at a time, the others done, the bad one
// named at the end with the status of its failure.
TEST(Mxconv, ConvertsAFolderSeveralAtATime) {
    ScratchDir dir;
    mkdir("SONGS", 0755);
    std::mt19937 gen(7);
    std::vector<std::string> names, binaries;
    for (int i = 0; i < 200; ++i) {
        // Mostly small, some across several stream buffers, some empty.
        size_t size = i % 50 == 0 ? 0 : (i % 17 == 0 ? 300000 + gen() % 100000 : gen() % 6000);
        size &= ~size_t{1};   // whole words: the round trip gives them all back
        names.push_back("SONGS/S" + std::to_string(i) + ".int");
        binaries.push_back(random_bytes(size, static_cast<unsigned>(i)));
        write_file(names.back(), binaries.back());
    }
    std::vector<std::string> args{"-q", "-j", "8", "-o", "TEXT", "int2asc"};
    args.insert(args.end(), names.begin(), names.end());
    mkdir("TEXT", 0755);
    Result r = mxconv(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // One text made bad; back to binary, 8 at a time and 1 at a time.
    write_file("TEXT/S123.ASC", read_file("TEXT/S123.ASC") + "  12 x\r\n");
    std::vector<std::string> texts;
    for (int i = 0; i < 200; ++i) texts.push_back("TEXT/S" + std::to_string(i) + ".ASC");
    for (const char* jobs : {"8", "1"}) {
        std::string out = std::string("BACK") + jobs;
        mkdir(out.c_str(), 0755);
        args = {"asc2int", "-j", jobs, "-o", out, "--"};
        args.insert(args.end(), texts.begin(), texts.end());
        r = mxconv(args);
        EXPECT_EQ(r.status, 1) << jobs;
        EXPECT_NE(r.err.find("mxconv: TEXT/S123.ASC:"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(":6: not a number: 'x'\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("1 of 200 files not converted:\nmxconv:   TEXT/S123.ASC\n"), std::string::npos)
            << r.err;
        for (int i = 0; i < 200; ++i) {
            std::string made = out + "/S" + std::to_string(i) + ".INT";
            if (i == 123)
                EXPECT_FALSE(file_exists(made));
            else
                EXPECT_EQ(read_file(made), binaries[static_cast<size_t>(i)]) << made;
        }
    }
    // Beside each input, without -o; the existing outputs kept.
    write_file("SONGS/S5.ASC", "mine");
    args = {"int2asc", "-j", "4"};
    args.insert(args.end(), names.begin(), names.begin() + 10);
    r = mxconv(args);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(read_file("SONGS/S5.ASC"), "mine");
    EXPECT_EQ(read_file("SONGS/S6.ASC"), read_file("TEXT/S6.ASC"));
    EXPECT_NE(r.err.find("1 of 10 files not converted:\nmxconv:   SONGS/S5.int\n"), std::string::npos)
        << r.err;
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
    for_each_case(cases, [&](const Case& c) {
        write_file("X.INT", song);
        Result r = shell(c.command);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(read_file("X.INT"), song) << "the input keeps its bytes";
        if (c.status != 0) {
            EXPECT_FALSE(file_exists("OUT.ASC"));
        }
    });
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

// What a conversion shows on a terminal as standard error while its output
// is read slowly (some two seconds).
std::string progress_shown(const std::vector<std::string>& args) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    std::vector<std::string> all{mxconv_path()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_adddup2(&actions, terminal, 2);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, master);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    close(terminal);
    char chunk[65536];
    while (read(ends[0], chunk, sizeof chunk) > 0) usleep(40000);
    close(ends[0]);
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string shown;
    fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(master, chunk, sizeof chunk)) > 0;) shown.append(chunk, static_cast<size_t>(n));
    close(master);
    return shown;
}

TEST(Mxconv, ShowsProgressOnATerminalOnly) {
    ScratchDir dir;
    write_file("BIG.INT", random_bytes(14 * 80000, 9));   // 1.1 MB, 3.5 MB of text
    std::string shown = progress_shown({"int2asc", "BIG.INT", "-"});
    EXPECT_NE(shown.find("\rmxconv: "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" of 1.1 MB, "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" left\033[K"), std::string::npos) << shown;
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\033[K") << "taken away at the end";
    EXPECT_EQ(progress_shown({"-q", "int2asc", "BIG.INT", "-"}), "");
    // Not a terminal: nothing but the messages.
    Result r = mxconv({"int2asc", "BIG.INT", "OUT.ASC"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// The names in the current directory that start with '.'.
std::vector<std::string> hidden_names() {
    std::vector<std::string> found;
    for (auto& e : std::filesystem::directory_iterator("."))
        if (e.path().filename().string()[0] == '.') found.push_back(e.path().filename().string());
    return found;
}

// A signal that ends a batch while its conversions wait for more input
// (named pipes, held open here): no new file is left, no output appears
// later, and it dies of the signal. Ctrl+C reaches the whole process
// group; kill(1) reaches the command alone, whose workers must end too.
TEST(Mxconv, ASignalLeavesNoNewFileBehind) {
    ScratchDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> inputs;
        int signal;
        bool to_the_group;
    };
    const Case cases[] = {
        {"Ctrl+C, two at a time", {"P1.INT", "P2.INT"}, SIGINT, true},
        {"SIGTERM to the command, two at a time", {"P1.INT", "P2.INT"}, SIGTERM, false},
        {"SIGHUP, one file", {"P1.INT"}, SIGHUP, false},
    };
    signal(SIGPIPE, SIG_IGN);
    for_each_case(cases, [&](const Case& c) {
        std::vector<int> writers;
        for (const std::string& name : c.inputs) {
            ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
            writers.push_back(
                open(name.c_str(), O_RDWR | O_CLOEXEC));   // a writer that never waits for the reader
            ASSERT_EQ(write(writers.back(), "\x01\x02\x03\x04", 4), 4);
        }
        std::vector<std::string> all{mxconv_path(), "-q", "-j", "2", "-o", ".", "int2asc"};
        all.insert(all.end(), c.inputs.begin(), c.inputs.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ), 0);
        posix_spawnattr_destroy(&attributes);
        for (int i = 0; i < 500 && hidden_names().size() < c.inputs.size(); ++i) usleep(10000);
        EXPECT_EQ(hidden_names().size(), c.inputs.size()) << "the new files under way";
        kill(c.to_the_group ? -pid : pid, c.signal);
        int status = 0;
        // Ten seconds at most: a command that does not end fails the case, never hangs it.
        pid_t ended = 0;
        for (int i = 0; i < 1000 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++i) usleep(10000);
        if (ended == 0) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the command did not end of the signal";
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        // Were a worker still there, the input's end would let it finish.
        for (int fd : writers) close(fd);
        usleep(300000);
        EXPECT_EQ(hidden_names(), std::vector<std::string>{});
        for (const std::string& name : c.inputs) {
            std::string made = name.substr(0, name.size() - 3) + "ASC";
            EXPECT_FALSE(file_exists(made)) << made;
            std::remove(made.c_str());
            std::remove(name.c_str());
        }
        for (const std::string& name : hidden_names()) std::remove(name.c_str());
        kill(-pid, SIGKILL);
    });
}

// Two inputs of one batch whose outputs are one file: the first named
// makes it, the second is refused, whatever -j and -f say, so that the
// result never depends on which worker ends first.
TEST(Mxconv, TwoInputsNeverShareAnOutput) {
    ScratchDir dir;
    write_file("s.int", words({1, 2, 3, 4, 5, 6, 7}));
    write_file("s.INT", words({8, 9, 10, 11, 12, 13, 14}));
    ASSERT_EQ(mxconv({"int2asc", "s.int", "FIRST.ASC"}).status, 0);
    const std::string first = read_file("FIRST.ASC");
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"two at a time", {"-j", "2", "-o", ".", "int2asc", "s.int", "s.INT"}},
        {"two at a time, -f", {"-f", "-j", "2", "-o", ".", "int2asc", "s.int", "s.INT"}},
        {"one at a time, -f", {"-f", "-j", "1", "-o", ".", "int2asc", "s.int", "s.INT"}},
        {"beside the inputs, one named through ./", {"-j", "2", "int2asc", "s.int", "./s.INT", "FIRST.ASC"}},
    };
    for_each_case(cases, [&](const Case& c) {
        // Often enough for two workers to race.
        for (int round = 0; round < 20; ++round) {
            std::remove("s.ASC");
            Result r = mxconv(c.args);
            ASSERT_EQ(r.status, 3) << r.err;
            EXPECT_EQ(read_file("s.ASC"), first);
            EXPECT_NE(r.err.find("s.ASC: Output file of an earlier input (s.int).\n"), std::string::npos)
                << r.err;
            EXPECT_NE(r.err.find("s.INT\n"), std::string::npos) << "listed as not converted: " << r.err;
        }
    });
}

}   // namespace
