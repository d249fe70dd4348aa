// Files that change between the prompt that accepted them and the open: the
// open fails with "Filename error: ...", the program goes back to the menu,
// nothing else is written, and the program still ends normally.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/dos_crt.h"
#include "platform/keys.h"
#include "platform/pc/pc_probes.h"
#include "tests/support/app_run.h"
#include "tests/support/cases.h"

namespace {

const std::string seven = std::string("\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00\x06\x00\xF9\xFF", 14);

bool in_transcript(const std::string& text) {
    return std::string(pc_console_transcript()).find(text) != std::string::npos;
}

struct Case {
    const char* what;
    const char* output;             // typed at the output prompt; nullptr: the input changes
    bool replace;                   // the output exists: answer the question yes first
    std::function<void()> change;   // between the accepting prompt and the open
    const char* message;
};

TEST(VanishingFiles, ChangedBetweenThePromptAndTheOpen) {
    const Case cases[] = {
        {"input removed", nullptr, false, [] { std::filesystem::remove("SONG.INT"); },
         "Filename error: SONG.INT "},
        {"input replaced by a directory", nullptr, false,
         [] {
             std::filesystem::remove("SONG.INT");
             std::filesystem::create_directory("SONG.INT");
         },
         "Filename error: SONG.INT "},
        {"input made unreadable", nullptr, false, [] { chmod("SONG.INT", 0); }, "Filename error: SONG.INT "},
        {"output's directory removed", "sub\\out", false, [] { std::filesystem::remove_all("SUB"); },
         "Filename error: SUB\\OUT.ASC "},
        {"output made read-only after the question", "old", true, [] { chmod("OLD.ASC", 0444); },
         "Filename error: OLD.ASC "},
    };
    for_each_case(cases, [&](const Case& c) {
        AppRun app;
        Sim& sim = app.sim;
        write_file("SONG.INT", seven);
        write_file("OLD.ASC", "keep me");
        std::filesystem::create_directory("SUB");
        bool changed = false;
        auto change = [&] {
            c.change();
            changed = true;
        };
        sim.key(key::enter).type("song").key(key::enter);
        if (c.output) {
            sim.after(1.0).key(key::ctrl('y')).type(c.output).key(key::enter);
            if (c.replace) sim.after(1.0).keys({key::left, key::enter});
        }
        // Timed: it comes while the accepting windows close, before the open.
        sim.after(0.005).check(change);
        sim.after(1.0).key(key::enter);    // closes the error window
        sim.after(1.0).key(key::escape);   // leaves the menu
        int status = app.run_reporting_stuck();
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(changed);
        EXPECT_TRUE(in_transcript(c.message)) << "\n" << pc_console_transcript();
        EXPECT_TRUE(sim.script_done());
        EXPECT_FALSE(file_exists("SONG.ASC"));
        EXPECT_FALSE(file_exists("OUT.ASC"));
        EXPECT_EQ(read_file("OLD.ASC"), "keep me");
        if (c.output) {
            EXPECT_EQ(read_file("SONG.INT"), seven);
        }
    });
}

}   // namespace
