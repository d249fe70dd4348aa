// Start-up: the window library's path from MELODAX or the current
// directory, and the program's first words when there is no library.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "app/converter.h"
#include "platform/bios.h"
#include "platform/dos_crt.h"
#include "platform/keys.h"
#include "platform/pc/pc_probes.h"
#include "tests/support/app_run.h"
#include "tests/support/cases.h"

namespace {

std::string current_dos_dir() {
    char dir[128];
    return dos_getcwd(dir, sizeof dir) != nullptr ? dir : "?";
}

TEST(Startup, LibraryPathFromMelodax) {
    ScratchDir dir;
    Sim sim;
    struct Case {
        const char* melodax;   // nullptr: not set
        std::string path;
    };
    const std::string cwd = current_dos_dir();
    const Case cases[] = {
        {"C:\\MUSIC", "C:\\MUSIC\\MX"},
        {"C:\\MUSIC\\", "C:\\MUSIC\\MX"},
        {"A:", "A:\\MX"},
        {"MUSIC", "MUSIC\\MX"},
        {"C:\\MUSIC.V2", "C:\\MUSIC.V2\\MX"},
        {"..\\MUSIC", "..\\MUSIC\\MX"},
        {"/opt/melodax/", "/opt/melodax/MX"},   // '/' ends a directory too
        {nullptr, cwd + "\\MX"},
        {"", cwd + "\\MX"},   // empty: as if not set
        {"C:\\", "C:\\MX"},
    };
    for_each_case(
        cases, [](const Case& c) { return c.melodax ? c.melodax : "(unset)"; },
        [&](const Case& c) {
            app_reset();
            if (c.melodax != nullptr)
                setenv("MELODAX", c.melodax, 1);
            else
                unsetenv("MELODAX");
            char path[app_name_size];
            ASSERT_TRUE(app_library_path(path));
            EXPECT_EQ(std::string(path), c.path);
        });
    unsetenv("MELODAX");
}

TEST(Startup, LongDirectoriesNeverOverrun) {
    ScratchDir dir;
    Sim sim;
    char path[app_name_size];
    // 73 characters with the separator is the most: with "MX.WLB" that is 79.
    setenv("MELODAX", std::string(72, 'D').c_str(), 1);
    ASSERT_TRUE(app_library_path(path));
    EXPECT_EQ(std::string(path), std::string(72, 'D') + "\\MX");
    setenv("MELODAX", (std::string(72, 'D') + "\\").c_str(), 1);
    EXPECT_TRUE(app_library_path(path));
    setenv("MELODAX", std::string(73, 'D').c_str(), 1);
    EXPECT_FALSE(app_library_path(path));
    setenv("MELODAX", std::string(500, 'D').c_str(), 1);
    EXPECT_FALSE(app_library_path(path));
    EXPECT_STREQ(path, "");
    // A current directory past the 39 bytes it is asked in: the library is
    // still found by its name relative to it.
    unsetenv("MELODAX");
    std::string deep = dir / "a_directory_name_long_enough_to_pass_39";
    std::filesystem::create_directory(deep);
    std::filesystem::current_path(deep);
    EXPECT_TRUE(app_library_path(path));
    EXPECT_STREQ(path, "MX");
}

// No library: the message on the console with bare line feeds, nothing
// else, and status 0.
TEST(Startup, NoLibrary) {
    AppRun app({}, false);
    EXPECT_EQ(app.run(), 0);
    EXPECT_STREQ(pc_console_transcript(), "\nCan't open window library!\n");
    for (int row = 0; row < 25; ++row) EXPECT_EQ(app.sim.row_text(row).find("MX2ASC"), std::string::npos);
    // Bare line feeds: down a row each, never back to the first column.
    EXPECT_EQ(find_on_row(app.sim, 1, "Can't open window library!"), 0) << app.sim.dump();
    EXPECT_EQ(bios_cursor_row(), 2);
    EXPECT_EQ(bios_cursor_column(), 26);
}

// A library that is no file (a pipe nobody writes, a device) is refused
// at once, as a missing one is: the start never waits on it.
TEST(Startup, LibraryThatIsNoFile) {
    for (const char* library : {"pipe", "/dev/zero"}) {
        AppRun app({}, false);
        if (std::string(library) == "pipe") {
            ASSERT_EQ(mkfifo("MX.WLB", 0666), 0);
        } else {
            std::filesystem::create_symlink(library, "MX.WLB");
        }
        EXPECT_EQ(app.run(), 0) << library;
        EXPECT_STREQ(pc_console_transcript(), "\nCan't open window library!\n") << library;
    }
}

TEST(Startup, MelodaxTooLongGivesTheMessage) {
    AppRun app;
    setenv("MELODAX", std::string(200, 'M').c_str(), 1);
    EXPECT_EQ(app.run(), 0);
    unsetenv("MELODAX");
    EXPECT_STREQ(pc_console_transcript(), "\nCan't open window library!\n");
}

struct RunCase {
    const char* what;
    std::string subdir;    // where the library lies, under the scratch directory
    std::string library;   // its file name there
    std::string melodax;   // relative to the scratch directory ("" not set)
};

// The program finds its library and runs; Escape ends it.
TEST(Startup, FindsTheLibrary) {
    const RunCase cases[] = {
        {"MELODAX without its separator", "MUSIC", "MX.WLB", "MUSIC"},
        {"MELODAX with '\\'", "MUSIC", "MX.WLB", "MUSIC\\"},
        {"MELODAX with '/'", "MUSIC", "MX.WLB", "MUSIC/"},
        {"a '.' in the path opens MX itself", "MUSIC.V2", "MX", "MUSIC.V2"},
        {"the current directory", ".", "MX.WLB", ""},
    };
    for_each_case(cases, [&](const RunCase& c) {
        AppRun app({}, false);
        std::filesystem::create_directories(app.dir / c.subdir);
        std::filesystem::copy_file(window_library_path(), app.dir / (c.subdir + "/" + c.library));
        if (c.melodax.empty())
            unsetenv("MELODAX");
        else
            setenv("MELODAX", c.melodax.c_str(), 1);
        bool shown = false;
        app.sim.check([&] { shown = on_screen(app.sim, "MX2ASC"); }).key(key::escape);
        EXPECT_EQ(app.run(), 0);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(app.sim.script_done());
        unsetenv("MELODAX");
    });
}

}   // namespace
