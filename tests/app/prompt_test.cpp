// The file-name prompt on its own: the default name and its extension, the
// name operations, and windows whose bars find nothing to select.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/converter.h"
#include "mxwin.h"
#include "platform/keys.h"
#include "tests/support/app_run.h"
#include "tests/support/cases.h"

// Exercises the file-name prompt and the windows around it on a simulated screen and keyboard.
// Each screen test first queues keys and checks on the simulator, then runs the code; a check
// copies what the screen shows at that moment into a local, which is compared after the run has
// ended. The prompt tests call the prompt directly through a shared record, while the window tests
// build an altered MX.WLB in the scratch directory and run the whole program on it. So the library
// and any song files must be in place before the run.
extern char** environ;

namespace {

TEST(Names, BaseName) {
    struct Case {
        const char* name;
        const char* base;
    };
    const Case cases[] = {
        {"C:\\DATA\\SONG.INT", "C:\\DATA\\SONG"},
        {"A.B.C", "A.B"},
        {".INT", ".INT"},               // the first character is not looked at
        {"C:\\V1.0\\SONG", "C:\\V1"},   // only the last '.' and what follows it go
        {"SONG", "SONG"},
        {"", ""},
    };
    for_each_case(cases, [&](const Case& c) { EXPECT_STREQ(app_base_name(c.name), c.base); });
    std::string long_name(66, 'L');
    // The temporary holding the 70-character name lives to the end of this statement, so the
    // result can be read even if it points into the argument.
    EXPECT_EQ(std::string(app_base_name((long_name + ".INT").c_str())), long_name);
}

TEST(Names, Upper) {
    // '{' follows 'z' directly in ASCII and so checks the upper end of the range; the two bytes
    // above 127 must also stay. The escape \x81 stops before 'z', which is no hex digit.
    char text[] = "song.int \xE4\x81z{";
    app_upper(text);
    EXPECT_STREQ(text, "SONG.INT \xE4\x81Z{");
}

// The prompt called with a default name: what the field shows, and what
// becomes of the caller's name.
struct PromptCall {
    char name[app_name_size];
    const char* result;
};
// run_prompt takes no arguments, so the name goes in and the name and result come out through this
// object. Set it before each run, since it keeps the values of the last one.
PromptCall prompt_call;
int run_prompt() {
    // -100 keeps a library that did not open apart from the 0 the tests expect.
    if (wl_open("MX.WLB") != 0) return -100;
    prompt_call.result = app_prompt_file('r', "INT", prompt_call.name, "Binary Instrument file:");
    return 0;
}

// Reads 40 cells on the row below the label, from the label's own column, and strips trailing
// blanks. An empty field therefore gives "", and a missing prompt a text no field would hold.
std::string field_row(const Sim& sim) {
    int row = row_of(sim, "Binary Instrument file:");
    if (row == -1) return "<no prompt>";
    int column = find_on_row(sim, row, "Binary Instrument file:");
    std::string text;
    for (int i = 0; i < 40; ++i) text += static_cast<char>(sim.ch(row + 1, column + i));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(Prompt, DefaultNameAndItsExtension) {
    struct Case {
        const char* name;
        const char* shown;
        const char* name_after;
    };
    const Case cases[] = {
        {"SONG", "SONG.INT", "SONG.INT"},
        {"SONG.TXT", "SONG.TXT", "SONG.TXT"},
        {"C:\\V1.0\\SONG", "C:\\V1.0\\SONG", "C:\\V1.0\\SONG"},   // a '.' anywhere counts
        {"", "", ""},                                             // an empty name stays empty
    };
    for_each_case(cases, [&](const Case& c) {
        ScratchDir dir;
        Sim sim;
        app_fresh_start();
        std::string shown;
        // The check comes before Escape in the script, while the prompt is still on the screen.
        sim.after(1.0).check([&] { shown = field_row(sim); }).key(key::escape);
        snprintf(prompt_call.name, sizeof prompt_call.name, "%s", c.name);
        // A value that is not null, so that the null expected below must come from the call
        // itself.
        prompt_call.result = "unset";
        EXPECT_EQ(sim.run(run_prompt), 0);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(prompt_call.result, nullptr) << "Escape gives none";
        // The extension is written into the caller's buffer even when Escape leaves the prompt:
        // "SONG" comes back as "SONG.INT".
        EXPECT_STREQ(prompt_call.name, c.name_after);
    });
}

TEST(Prompt, NameWithADotOnlyInItsDirectoryGetsNoExtension) {
    ScratchDir dir;
    Sim sim;
    app_fresh_start();
    bool shown = false;
    sim.type("c:\\v1.0\\song").key(key::enter);
    // The blank after SONG matters: with an extension added, ".INT" would stand there and the
    // search would fail.
    sim.after(1.0).check([&] { shown = on_screen(sim, "Nonexistent filename: C:\\V1.0\\SONG "); });
    sim.after(1.0).key(key::enter).after(1.0).key(key::escape);
    prompt_call.name[0] = '\0';
    EXPECT_EQ(sim.run(run_prompt), 0);
    EXPECT_TRUE(shown) << sim.dump();
}

// ---- Windows whose bars find nothing --------------------------------------

std::string source_of(const std::string& name) {
    // A file that cannot be opened gives an empty string, which library_with then catches for the
    // source it has to edit.
    std::ifstream in(std::string(MX_SOURCE_DIR) + "/windows/" + name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// MX.WLB of the program's windows, with `from` replaced by `to` in one source.
void library_with(const std::string& file, const std::string& from, const std::string& to) {
    std::vector<std::string> args{std::string(MX_BINARY_DIR) + "/wlbuild", "build", "MX.WLB"};
    for (const char* f :
         {"errwin.win.txt", "fname.win.txt", "msgbox.win.txt", "mx2asc.win.txt", "yesno.win.txt"}) {
        std::string text = source_of(f);
        if (file == f) {
            size_t at = text.find(from);
            // Without this, a reworded window source would leave the library unaltered and the
            // test would check the ordinary window. A failed ASSERT returns from this helper only,
            // not from the calling test.
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        write_file(f, text);
        args.push_back(f);
    }
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change from here until the
    // spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    int status = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // The library must be finished before the program opens it. If the wait fails, status stays
    // -1, which does not count as a normal exit.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(EmptyBars, MainMenuWithoutItemsEnds) {
    AppRun app({}, false);
    const std::string blank = "║                                  ║";
    library_with("mx2asc.win.txt",
                 "║    1 Instrument: binary→ASCII    ║\n║    2 Page:       binary→ASCII    ║\n"
                 "║    3 Instrument: ASCII→binary    ║\n║    4 Page:       ASCII→binary    ║",
                 blank + "\n" + blank + "\n" + blank + "\n" + blank);
    // No keys are queued, so the menu has to end by itself.
    EXPECT_EQ(app.run(), 0) << "the menu is left, not run for ever";
}

TEST(EmptyBars, QuestionWithoutAnswersGivesItsDefault) {
    AppRun app({}, false);
    library_with("yesno.win.txt", "║             Yes              No              ║",
                 "║                                              ║");
    write_file("SONG.INT", std::string(14, '\x01'));
    // An output file that already exists is what brings up the question.
    write_file("SONG.ASC", "keep me");
    bool still_in_field = false;
    // Enter takes the first menu item, the next one accepts the input name and the last the output
    // name offered, SONG.ASC.
    app.sim.key(key::enter).type("song").keys({key::enter, key::enter});
    app.sim.after(1.0).check([&] { still_in_field = on_screen(app.sim, "ASCII Instrument file:"); });
    app.sim.after(1.0).keys({key::escape, key::escape});
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(still_in_field);
    EXPECT_EQ(read_file("SONG.ASC"), "keep me") << "no answer is no";
}

// ---- Dialog windows missing from the library ----------------------------------

TEST(MissingWindows, ErrorTextStillReachesTheUser) {
    AppRun app({}, false);
    // The window is still built, but under another name, so looking up ERRWIN fails while the
    // other windows work.
    library_with("errwin.win.txt", "window ERRWIN", "window ERRWIX");
    std::string bottom;
    app.sim.key(key::enter).type("none").key(key::enter);
    app.sim.after(1.0).check([&] { bottom = app.sim.row_text(24); });
    app.sim.after(1.0).key(key::enter).after(1.0).keys({key::escape, key::escape});
    EXPECT_EQ(app.run(), 0);
    // rfind from position 0 matches only at the start of the row, here the last of the 25.
    EXPECT_EQ(bottom.rfind("Nonexistent filename: NONE.INT", 0), 0u) << bottom;
}

TEST(MissingWindows, PromptAndProgressWindowsMissing) {
    AppRun app({}, false);
    library_with("fname.win.txt", "window FNAME", "window FNAMX");
    bool told = false;
    app.sim.key(key::enter);
    app.sim.after(1.0).check([&] { told = on_screen(app.sim, "Window library cannot be found."); });
    // Enter closes the message. One Escape is enough, as no field was opened and only the menu is
    // left.
    app.sim.after(1.0).key(key::enter).after(1.0).key(key::escape);
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(told);
}

// With no question to ask, the file is kept, and the user is told why
// Enter does not take the name.
TEST(MissingWindows, QuestionMissingKeepsTheFileAndSaysSo) {
    AppRun app({}, false);
    library_with("yesno.win.txt", "window YESNO", "window YESNX");
    write_file("SONG.INT", std::string(14, '\x01'));
    write_file("SONG.ASC", "keep me");
    bool told = false, still_in_field = false;
    app.sim.key(key::enter).type("song").keys({key::enter, key::enter});
    app.sim.after(1.0).check([&] { told = on_screen(app.sim, "Window library cannot be found."); });
    app.sim.after(1.0).key(key::enter);
    // Looked at only after Enter has closed the message, to see that the user is back in the
    // output name's field.
    app.sim.after(1.0).check([&] { still_in_field = on_screen(app.sim, "ASCII Instrument file:"); });
    app.sim.after(1.0).keys({key::escape, key::escape});
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(told) << app.sim.dump();
    EXPECT_TRUE(still_in_field);
    EXPECT_EQ(read_file("SONG.ASC"), "keep me");
}

TEST(MissingWindows, ConversionGoesOnWithoutItsProgressWindow) {
    AppRun app({}, false);
    library_with("msgbox.win.txt", "window MSGBOX", "window MSGBOY");
    // The length is given because the text holds zero bytes and would otherwise end after the
    // first \x01. The 14 bytes are 1 to 7 as 16-bit values, low byte first.
    write_file("SONG.INT", std::string("\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00\x06\x00\x07\x00", 14));
    app.sim.key(key::enter).type("song").keys({key::enter, key::enter});
    app.sim.after(1.0).key(key::escape);
    EXPECT_EQ(app.run(), 0);
    // Each value takes six columns; the empty line follows because the input ends right after a
    // whole record.
    EXPECT_EQ(read_file("SONG.ASC"), "     1     2     3     4     5     6     7\r\n\r\n");
}

}   // namespace
