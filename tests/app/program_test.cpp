// The whole program on the simulator: the main menu, the four conversions
// from the keyboard, the file-name prompt's checks and its pick list.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "app/converter.h"
#include "platform/bios.h"
#include "platform/keys.h"
#include "platform/pc/pc_probes.h"
#include "tests/support/app_run.h"
#include "tests/support/cases.h"
#include "tests/support/host_write_fault.h"

namespace {

const std::string seven = std::string("\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00\x06\x00\xF9\xFF", 14);
const std::string seven_line = "     1     2     3     4     5     6    -7\r\n";

// The item the main menu's bar stands on (0..3), or -1.
int bar_item(const Sim& sim) {
    int row = row_of(sim, "1 Instrument");
    if (row == -1) return -1;
    int column = find_on_row(sim, row, "1 Instrument");
    for (int i = 0; i < 4; ++i)
        if (sim.attr(row + i, column) == 0x0F) return i;
    return -1;
}

// The text of the prompt's field, right blanks dropped: the row below the
// prompt text, from its column, 40 columns.
std::string field_text(const Sim& sim, const char* prompt) {
    int row = row_of(sim, prompt);
    if (row == -1) return "<no prompt>";
    int column = find_on_row(sim, row, prompt);
    std::string text;
    for (int i = 0; i < 40; ++i) text += static_cast<char>(sim.ch(row + 1, column + i));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

bool screen_blank(const Sim& sim) {
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            if (sim.ch(row, column) != ' ' || sim.attr(row, column) != 0x07) return false;
    return true;
}

bool cursor_visible() { return (bios_cursor_shape() & 0x2000) == 0; }

class Program : public ::testing::Test {
protected:
    AppRun app;
    Sim& sim = app.sim;
    int run() { return app.run_reporting_stuck(); }
    // Keys for a window that has just opened: the question and the error
    // window throw away what was typed before they showed.
    Sim& answer(std::initializer_list<uint16_t> codes) {
        sim.after(1.0);
        return sim.keys(codes);
    }
    // Looks at the screen once the program has taken the keys before and
    // waits for the next (a second of virtual time later).
    template <class F>
    Sim& look(F probe) {
        return sim.after(1.0).check(probe);
    }
};

// ---- The main menu -------------------------------------------------------

TEST(Menu, EscapeSpaceAndTheRightButtonEndTheProgram) {
    struct Case {
        const char* what;
        bool mouse;
        uint16_t key;
    };
    const Case cases[] = {
        {"Escape", false, key::escape}, {"Space", false, key::space}, {"right button", true, 0}};
    for_each_case(cases, [&](const Case& c) {
        AppRun app;
        if (c.mouse)
            app.sim.mouse_buttons(2).mouse_buttons(0);
        else
            app.sim.key(c.key);
        EXPECT_EQ(app.run(), 0);
        EXPECT_TRUE(app.sim.script_done());
        EXPECT_TRUE(screen_blank(app.sim)) << "\n" << app.sim.dump();
        EXPECT_TRUE(cursor_visible());
    });
}

TEST_F(Program, BothButtonsOnlyRedrawTheBar) {
    int before = -1, after = -1;
    bool still_open = false;
    sim.key(key::down);
    look([&] { before = bar_item(sim); });
    sim.mouse_buttons(3).mouse_buttons(0);
    look([&] {
        after = bar_item(sim);
        still_open = on_screen(sim, "1 Instrument");
    });
    sim.key(key::escape);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(before, 1);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(screen_blank(sim));
}

TEST_F(Program, BarReturnsToTheChosenItem) {
    write_file("SONG.INT", seven);
    int after_cancel = -1, after_failure = -1, after_done = -1;
    // Item 2 cancelled at its prompt.
    sim.keys({key::down, key::down, key::enter, key::escape});
    look([&] { after_cancel = bar_item(sim); });
    // Item 1: a name that is not there, then Escape.
    sim.keys({key::up, key::enter}).type("nothere").key(key::enter);
    answer({key::enter});   // closes the error window
    sim.key(key::escape);
    look([&] { after_failure = bar_item(sim); });
    // Item 3... no: item 0 done all the way.
    sim.keys({key::up, key::enter, key::ctrl('y')}).type("song").keys({key::enter, key::enter});
    look([&] { after_done = bar_item(sim); });
    sim.key(key::escape);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(after_cancel, 2);
    EXPECT_EQ(after_failure, 1);
    EXPECT_EQ(after_done, 0);
    EXPECT_EQ(read_file("SONG.ASC"), seven_line + "\r\n");
}

TEST(Menu, MainWindowMissing) {
    AppRun app({}, false);
    write_file("MX.WLB", std::string("\x01\x00\x00\x00", 4));   // a library with no windows
    EXPECT_EQ(app.run(), 0);
    EXPECT_NE(std::string(pc_console_transcript()).find("\r\nWindow library cannot be found.\r\n\r\n"),
              std::string::npos)
        << pc_console_transcript();
    EXPECT_NE(find_on_row(app.sim, 1, "Window library cannot be found."), -1) << app.sim.dump();
    EXPECT_TRUE(cursor_visible());
}

// ---- The four conversions ------------------------------------------------

TEST_F(Program, EachConversionFromTheMenu) {
    const std::string page = seven.substr(0, 12) + seven.substr(0, 12);
    const std::string page_text =
        "     1     2     3     4     5     6\r\n     1     2     3     4     5     6\r\n\r\n";
    write_file("SONG.INT", seven);
    write_file("PAGE.PRN", page);
    write_file("TEXT.ASC", seven_line + seven_line);
    write_file("PTEXT.ASC", "1 2 3 4 5 6\r\n-1 -2 -3 -4 -5 -6\r\n");
    std::string shown[4];
    // Item 0: SONG.INT -> SONG.ASC
    sim.key(key::enter).type("song").key(key::enter);
    look([&] { shown[0] = field_text(sim, "ASCII Instrument file:"); });
    sim.key(key::enter);
    // Item 1: PAGE.PRN -> PAGE.ASC
    sim.keys({key::down, key::enter, key::ctrl('y')}).type("page.prn").key(key::enter);
    look([&] { shown[1] = field_text(sim, "ASCII Page file:"); });
    sim.key(key::enter);
    // Item 2: TEXT.ASC -> TEXT.PRN
    sim.keys({key::down, key::enter, key::ctrl('y')}).type("text.asc").key(key::enter);
    look([&] { shown[2] = field_text(sim, "Binary Instrument file:"); });
    sim.key(key::enter);
    // Item 3: PTEXT.ASC -> PTEXT.PRN
    sim.keys({key::down, key::enter, key::ctrl('y')}).type("ptext").key(key::enter);
    look([&] { shown[3] = field_text(sim, "Binary Page file:"); });
    sim.keys({key::enter, key::escape});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(shown[0], "SONG.ASC");
    EXPECT_EQ(shown[1], "PAGE.ASC");
    EXPECT_EQ(shown[2], "TEXT.PRN");
    EXPECT_EQ(shown[3], "PTEXT.PRN");
    EXPECT_EQ(read_file("SONG.ASC"), seven_line + "\r\n");
    EXPECT_EQ(read_file("PAGE.ASC"), page_text);
    EXPECT_EQ(read_file("TEXT.PRN"), seven + seven);
    EXPECT_EQ(read_file("PTEXT.PRN"), std::string("\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00\x06\x00"
                                                  "\xFF\xFF\xFE\xFF\xFD\xFF\xFC\xFF\xFB\xFF\xFA\xFF",
                                                  24));
    EXPECT_TRUE(screen_blank(sim));
}

// ---- The file-name prompt ---------------------------------------------------

TEST_F(Program, TypedNamesAreCompletedAndChecked) {
    write_file("MY.INT", seven);
    std::string error_text, field_after_error, offered;
    // song: not there.
    sim.key(key::enter).type("song").key(key::enter);
    look([&] { error_text = on_screen(sim, "Nonexistent filename: SONG.INT") ? "shown" : sim.dump(); });
    sim.key(key::enter);
    look([&] { field_after_error = field_text(sim, "Binary Instrument file:"); });
    // my song: MY.INT, which is there.
    sim.key(key::ctrl('y')).type("my song").key(key::enter);
    look([&] { offered = field_text(sim, "ASCII Instrument file:"); });
    sim.keys({key::escape, key::escape});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(error_text, "shown");
    EXPECT_EQ(field_after_error, "SONG.INT") << "the field stays, completed";
    EXPECT_EQ(offered, "MY.ASC");
    EXPECT_FALSE(file_exists("MY.ASC")) << "Escape at the output prompt creates nothing";
}

TEST_F(Program, BlankFieldGivesTheExtensionAlone) {
    bool shown = false;
    sim.keys({key::enter, key::enter});
    look([&] { shown = on_screen(sim, "Nonexistent filename: .INT"); });
    sim.keys({key::enter, key::escape, key::escape});
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(shown) << sim.dump();
}

TEST_F(Program, TypedExtensionStays) {
    write_file("SONG.TXT", seven);
    std::string offered;
    sim.key(key::enter).type("song.txt").key(key::enter);
    look([&] { offered = field_text(sim, "ASCII Instrument file:"); });
    sim.key(key::escape);
    // The next input prompt offers SONG.TXT unchanged.
    std::string again;
    sim.key(key::enter);
    look([&] { again = field_text(sim, "Binary Instrument file:"); });
    sim.keys({key::escape, key::escape});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(offered, "SONG.ASC");
    EXPECT_EQ(again, "SONG.TXT");
}

TEST_F(Program, ExistingOutputAsksFirst) {
    write_file("SONG.INT", seven);
    write_file("SONG.ASC", "keep me");
    bool on_no = false, still_in_field = false;
    std::string kept;
    sim.key(key::enter).type("song").keys({key::enter, key::enter});
    look([&] {
        int row = row_of(sim, "File already exists. Replace?");
        int no = row == -1 ? -1 : find_on_row(sim, row + 2, " No ");
        on_no = no != -1 && sim.attr(row + 2, no + 1) == 0x0F;
    });
    answer({key::enter});   // no: stays in the field
    look([&] { still_in_field = field_text(sim, "ASCII Instrument file:") == "SONG.ASC"; });
    sim.key(key::enter);
    answer({key::escape});   // asked again; Escape is no too
    look([&] { kept = read_file("SONG.ASC"); });
    sim.key(key::enter);
    answer({key::left, key::enter});   // asked again: yes
    sim.after(1.0).key(key::escape);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(on_no);
    EXPECT_TRUE(still_in_field);
    EXPECT_EQ(kept, "keep me");
    EXPECT_EQ(read_file("SONG.ASC"), seven_line + "\r\n");
}

TEST_F(Program, ReadOnlyFiles) {
    write_file("SONG.INT", seven);
    write_file("OTHER.INT", seven);
    write_file("OTHER.ASC", "old");
    make_read_only("OTHER.ASC");
    write_file("RO.INT", seven);
    make_read_only("RO.INT");
    bool write_refused = false;
    // A read-only output: refused in the output prompt.
    sim.key(key::enter).type("other").keys({key::enter, key::enter});
    look([&] { write_refused = on_screen(sim, "File does not have write access."); });
    answer({key::enter});
    sim.after(1.0).key(key::escape);
    // A read-only binary input passes its prompt and fails to open "r+b".
    sim.after(1.0).keys({key::enter, key::ctrl('y')}).type("ro").key(key::enter);
    answer({key::enter});
    sim.after(1.0).key(key::escape);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(write_refused);
    EXPECT_NE(std::string(pc_console_transcript()).find("Filename error: RO.INT "), std::string::npos);
    EXPECT_EQ(read_file("OTHER.ASC"), "old");
}

// The names in the scratch directory, sorted.
std::vector<std::string> names_here() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("."))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A conversion that stops over an existing output leaves that file byte
// for byte as it was, its mode too, and no other name beside it.
TEST_F(Program, FailedConversionKeepsTheOldOutput) {
    struct Case {
        const char* what;
        std::string text;   // SONG.ASC, converted back over SONG.INT
        bool disk_full;
        const char* message;
    } cases[] = {
        {"a typo in the text", seven_line + "     1     2     x     4     5     6     7\r\n", false,
         "Instrument file read error."},
        {"a full disk", seven_line + seven_line, true, "File write error."},
    };
    for_each_case(cases, [&](const Case& c) {
        AppRun one;
        Sim& s = one.sim;
        const std::string original = seven + seven + seven;
        write_file("SONG.INT", original);
        chmod("SONG.INT", 0640);
        write_file("SONG.ASC", c.text);
        bool shown = false, back_in_menu = false;
        // Item 2: SONG.ASC back to the binary SONG.INT, replacing it.
        s.keys({key::down, key::down, key::enter}).type("song.asc").key(key::enter);
        s.key(key::ctrl('y')).type("song.int").key(key::enter);
        s.after(1.0).keys({key::left, key::enter});
        s.after(1.0).check([&] { shown = on_screen(s, c.message); });
        s.after(1.0).key(key::enter);
        s.after(1.0).check([&] { back_in_menu = bar_item(s) == 2; });
        s.key(key::escape);
        {
            HostWriteFault full(c.disk_full ? host_write_any_file : -1, 0, ENOSPC, 1 << 30);
            EXPECT_EQ(one.run_reporting_stuck(), 0);
        }
        EXPECT_TRUE(shown) << "\n" << s.dump();
        EXPECT_TRUE(back_in_menu);
        EXPECT_EQ(read_file("SONG.INT"), original);
        struct stat st;
        ASSERT_EQ(stat("SONG.INT", &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(names_here(), (std::vector<std::string>{"MX.WLB", "SONG.ASC", "SONG.INT"}));
    });
}

// The same conversion without the typo replaces the file: its new bytes,
// its mode kept, and a symbolic link to it still a link.
TEST_F(Program, GoodConversionReplacesTheOutput) {
    std::filesystem::create_directory("real");
    write_file("real/SONG.INT", "old bytes");
    chmod("real/SONG.INT", 0640);
    std::filesystem::create_symlink("real/SONG.INT", "SONG.INT");
    write_file("SONG.ASC", seven_line + seven_line);
    sim.keys({key::down, key::down, key::enter}).type("song.asc").key(key::enter);
    sim.key(key::ctrl('y')).type("song.int").key(key::enter);
    answer({key::left, key::enter});
    sim.after(1.0).key(key::escape);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_file("real/SONG.INT"), seven + seven);
    EXPECT_TRUE(std::filesystem::is_symlink("SONG.INT"));
    struct stat st;
    ASSERT_EQ(stat("real/SONG.INT", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(names_here(), (std::vector<std::string>{"MX.WLB", "SONG.ASC", "SONG.INT", "real"}));
}

TEST_F(Program, WriteErrorIsShown) {
    write_file("SONG.INT", seven);
    bool shown = false, back_in_menu = false;
    sim.key(key::enter).type("song").key(key::enter);
    sim.key(key::enter);
    look([&] { shown = on_screen(sim, "File write error."); });
    answer({key::enter});
    look([&] { back_in_menu = bar_item(sim) == 0 && !on_screen(sim, "File name"); });
    sim.key(key::escape);
    {
        HostWriteFault full(host_write_any_file, 0, ENOSPC, 1 << 30);
        EXPECT_EQ(run(), 0);
    }
    EXPECT_TRUE(shown) << pc_console_transcript();
    EXPECT_TRUE(back_in_menu);
    EXPECT_FALSE(file_exists("SONG.ASC")) << "a failed conversion makes no new file";
}

// A pipe, a device or a socket named in the prompt is refused there, with
// the user still in the field; nothing waits on it and the program goes on.
TEST_F(Program, NamesThatAreNoFilesAreRefusedInThePrompt) {
    ASSERT_EQ(mkfifo("PIPE.INT", 0666), 0);
    write_file("SONG.INT", seven);
    struct Step {
        const char* typed;
        bool output;   // typed in the output prompt
    } steps[] = {{"pipe", false}, {"\\dev\\zero.", false}, {"pipe.int", true}, {"\\dev\\null.", true}};
    bool refused[4] = {}, in_field[4] = {};
    sim.key(key::enter);
    for (int i = 0; i < 4; ++i) {
        const Step& step = steps[i];
        if (i == 2) sim.key(key::ctrl('y')).type("song").key(key::enter);   // the input accepted
        sim.key(key::ctrl('y')).type(step.typed).key(key::enter);
        look([&, i] { refused[i] = on_screen(sim, "File is not a disk file."); });
        answer({key::enter});
        look([&, i, step] {
            in_field[i] =
                row_of(sim, step.output ? "ASCII Instrument file:" : "Binary Instrument file:") != -1;
        });
    }
    sim.key(key::escape);
    look([&] {});
    sim.key(key::escape);
    EXPECT_EQ(run(), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(refused[i]) << steps[i].typed;
        EXPECT_TRUE(in_field[i]) << steps[i].typed;
    }
    struct stat st;
    ASSERT_EQ(lstat("PIPE.INT", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(Program, OutputNamingTheInputIsRefused) {
    write_file("song.asc", seven_line);
    std::filesystem::create_symlink("song.asc", "LINK.PRN");
    std::string messages[2];
    // Item 2: SONG.ASC in; the output typed as the same file in another case.
    sim.keys({key::down, key::down, key::enter}).type("SONG.ASC").key(key::enter);
    sim.key(key::ctrl('y')).type("Song.Asc").key(key::enter);
    look([&] { messages[0] = on_screen(sim, "Output file is the input file.") ? "refused" : sim.dump(); });
    sim.key(key::enter);
    // ... and as a link to it.
    sim.key(key::ctrl('y')).type("link.prn").key(key::enter);
    look([&] { messages[1] = on_screen(sim, "Output file is the input file.") ? "refused" : sim.dump(); });
    sim.keys({key::enter, key::escape, key::escape});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(messages[0], "refused");
    EXPECT_EQ(messages[1], "refused");
    EXPECT_EQ(read_file("song.asc"), seven_line);
}

TEST_F(Program, DefaultNamesFromTheLastConversion) {
    write_file("SONG.INT", seven);
    std::filesystem::create_directory("DATA");
    write_file("DATA/SONG.INT", seven);
    // The scratch directory as DOS names it: C:\TMP\MXAPP-...\DATA\SONG.INT.
    std::string dos_dir = "C:" + app.dir.path();
    for (char& c : dos_dir)
        if (c == '/') c = '\\';
    std::string item1, dir_output, expected = dos_dir + "\\DATA\\SONG.ASC";
    app_upper(expected.data());
    sim.key(key::enter).type("song").keys({key::enter, key::enter});
    sim.keys({key::down, key::enter});
    look([&] { item1 = field_text(sim, "Binary Page file:"); });
    sim.key(key::escape);
    sim.keys({key::up, key::enter, key::ctrl('y')}).type(dos_dir + "\\data\\song.int").key(key::enter);
    look([&] { dir_output = field_text(sim, "ASCII Instrument file:"); });
    sim.keys({key::escape, key::escape});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(item1, "SONG.INT") << "a name with its '.' gets no other extension";
    ASSERT_LE(expected.size(), 40u) << "the test needs the whole name in the field";
    EXPECT_EQ(dir_output, expected);
}

TEST_F(Program, EscapeAtTheOutputPromptEmptiesNothing) {
    write_file("SONG.INT", seven);
    write_file("SONG.ASC", "keep me");
    sim.key(key::enter).type("song").key(key::enter);
    sim.after(1.0).key(key::escape).after(1.0).key(key::escape);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_file("SONG.ASC"), "keep me");
    EXPECT_EQ(read_file("SONG.INT"), seven);
}

TEST_F(Program, PickListChoiceAndEscape) {
    write_file("AA.INT", seven);
    write_file("BB.INT", seven);
    std::string after_escape, offered;
    sim.key(key::enter).type("zz").key(key::f1);
    sim.after(1.0).key(key::escape);
    look([&] { after_escape = field_text(sim, "Binary Instrument file:"); });
    sim.key(key::f1);
    sim.after(1.0).keys({key::down, key::enter});   // past [..]: the first file, AA.INT
    sim.after(1.0).key(key::enter);
    look([&] { offered = field_text(sim, "ASCII Instrument file:"); });
    sim.keys({key::escape, key::escape});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(after_escape, "ZZ") << "Escape in the list leaves the field as it was";
    EXPECT_EQ(offered, "AA.ASC");
}

// Names beyond ASCII, typed (in CP437, as the keyboard gives them) or
// picked from the list, find the host's UTF-8 names, and the output is
// created under the UTF-8 of the name the prompt shows.
TEST(Names, BeyondAsciiTypedAndPicked) {
    struct Case {
        const char* input;    // the host's name
        const char* typed;    // CP437; none: picked from the list
        const char* listed;   // CP437, as the list shows it
        const char* output;   // the host's name of the output
    };
    const Case cases[] = {
        {"été.int", "\x82t\x82", nullptr, "éTé.ASC"},
        {"año.int", "A\xA5O", nullptr, "AÑO.ASC"},   // typed in capitals: Ñ finds ñ
        {"über.int",
         "\x9A"
         "ber",
         nullptr, "ÜBER.ASC"},
        {"Äpfel.int", "\x84pfel", nullptr, "äPFEL.ASC"},
        {"straße.int",
         "stra\xE1"
         "e",
         nullptr, "STRAßE.ASC"},
        {"été.int", nullptr, "\x82T\x82.INT", "éTé.ASC"},
        {"año.int", nullptr, "A\xA4O.INT", "AñO.ASC"},
        {"über.int", nullptr,
         "\x81"
         "BER.INT",
         "üBER.ASC"},
        {"Äpfel.int", nullptr, "\x8EPFEL.INT", "ÄPFEL.ASC"},
        {"straße.int", nullptr,
         "STRA\xE1"
         "E.INT",
         "STRAßE.ASC"},
    };
    for_each_case(
        cases, [&](const Case& c) { return std::string(c.input) + (c.typed ? " typed" : " picked"); },
        [&](const Case& c) {
            AppRun app;
            Sim& sim = app.sim;
            write_file(c.input, seven);
            bool listed = false;
            sim.key(key::enter);
            if (c.typed) {
                sim.type(c.typed);
            } else {
                sim.key(key::f1);
                sim.when_settled().check([&] { listed = on_screen(sim, c.listed); });
                // A name byte of 80h or above sorts before [..]; else past [..].
                if (static_cast<uint8_t>(c.listed[0]) < 0x80) sim.key(key::down);
                sim.key(key::enter);
            }
            sim.keys({key::enter, key::enter, key::escape});
            int status = app.run_reporting_stuck();
            EXPECT_EQ(status, 0);
            if (!c.typed) {
                EXPECT_TRUE(listed) << c.input;
            }
            EXPECT_EQ(read_file(c.output), seven_line + "\r\n") << c.input << " -> " << c.output;
            EXPECT_EQ(read_file(c.input), seven) << c.input;
        });
}

// After a refusal the field holds the completed name and blanks: End goes
// just past the name, and what is typed there belongs to the name shown and
// tested (never a name cut short at a hidden end).
TEST_F(Program, TheNameTestedIsTheNameShown) {
    write_file("NOPENT", seven);
    std::string after_end, refusal = "none";
    sim.key(key::enter).type("ab").key(key::enter);
    sim.after(1.0).key(key::enter);   // Nonexistent filename: AB.INT
    sim.key(key::end).type("x");
    look([&] { after_end = field_text(sim, "Binary Instrument file:"); });
    sim.key(key::home).type("nope").key(key::enter);
    look(
        [&] { refusal = on_screen(sim, "Nonexistent filename: NOPENTX.INT ") ? "NOPENTX.INT" : sim.dump(); });
    sim.key(key::enter).keys({key::escape, key::escape});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(after_end, "AB.INTX");
    EXPECT_EQ(refusal, "NOPENTX.INT");
}

// So too after "No" to the question.
TEST_F(Program, NameKeptAfterNoEndsInABlank) {
    write_file("SONG.INT", seven);
    write_file("SONG.ASC", "keep me");
    std::string after_end;
    sim.key(key::enter).type("song").keys({key::enter, key::enter});
    answer({key::enter});   // no
    sim.key(key::end).type("x");
    look([&] { after_end = field_text(sim, "ASCII Instrument file:"); });
    sim.keys({key::escape, key::escape});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(after_end, "SONG.ASCX");
}

// A chosen name shorter than the text it goes over ends in a blank there.
TEST_F(Program, ChosenNameEndsInABlank) {
    write_file("AA.INT", seven);
    std::string after_end;
    sim.key(key::enter).type("zzzzzzzzz").key(key::f1);
    sim.after(1.0).keys({key::down, key::enter});   // past [..]: AA.INT over ZZZZZZZZZ
    sim.keys({key::end, key::backspace, key::backspace, key::end}).type("x");
    look([&] { after_end = field_text(sim, "Binary Instrument file:"); });
    sim.keys({key::escape, key::escape});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(after_end, "AA.INTX");
}

// The output prompt lists its own extension; the chosen name goes over the
// start of the field.
TEST_F(Program, OutputPromptListsItsExtension) {
    write_file("SONG.INT", seven);
    write_file("OLD.ASC", "old");
    bool lists_asc = false, lists_int = true;
    std::string offered;
    sim.key(key::enter).type("song").key(key::enter);
    sim.key(key::f1);
    sim.after(1.0).check([&] {
        lists_asc = on_screen(sim, "OLD.ASC");
        lists_int = on_screen(sim, "SONG.INT");
    });
    sim.keys({key::down, key::enter});   // past [..]: OLD.ASC
    look([&] { offered = field_text(sim, "ASCII Instrument file:"); });
    sim.keys({key::escape, key::escape});
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(lists_asc);
    EXPECT_FALSE(lists_int);
    EXPECT_EQ(offered, "OLD.ASC");
}

// The user goes on editing after the list: the cursor is shown again.
TEST_F(Program, CursorVisibleAfterThePickList) {
    write_file("AA.INT", seven);
    bool after_escape = false, after_choice = false;
    sim.key(key::enter).key(key::f1);
    sim.after(1.0).key(key::escape);
    look([&] { after_escape = cursor_visible(); });
    sim.key(key::f1);
    sim.after(1.0).keys({key::down, key::enter});
    look([&] { after_choice = cursor_visible(); });
    sim.keys({key::escape, key::escape});
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(after_escape);
    EXPECT_TRUE(after_choice);
}

// The menu's items and bar, and the question's answers, in the attributes of
// the adapter in use.
TEST(Menu, AttributesOfTheAdapter) {
    struct Case {
        const char* what;
        PcAdapter adapter;
        uint8_t item, bar, answer;
    };
    const Case cases[] = {{"colour", PcAdapter::ega, 0x17, 0x0F, 0x71},
                          {"monochrome", PcAdapter::monochrome, 0x70, 0x0F, 0x70}};
    for_each_case(cases, [&](const Case& c) {
        AppRun app(PcConfig{c.adapter});
        Sim& sim = app.sim;
        write_file("SONG.INT", seven);
        write_file("SONG.ASC", "old");
        int item = -1, bar = -1, answer = -1;
        sim.check([&] {
            int row = row_of(sim, "2 Page");
            int column = row == -1 ? 0 : find_on_row(sim, row, "2 Page");
            item = row == -1 ? -1 : sim.attr(row, column);
            bar = row == -1 ? -1 : sim.attr(row - 1, column);
        });
        sim.key(key::enter).type("song").keys({key::enter, key::enter});
        sim.after(1.0).check([&] {
            int row = row_of(sim, "Yes");
            answer = row == -1 ? -1 : sim.attr(row, find_on_row(sim, row, "Yes"));
        });
        sim.after(1.0).keys({key::escape, key::escape, key::escape});
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(bar, c.bar);
        EXPECT_EQ(answer, c.answer) << "the bar stands on No";
        EXPECT_EQ(read_file("SONG.ASC"), "old");
    });
}

TEST_F(Program, PromptsWorkInTheDirectoryEntered) {
    std::filesystem::create_directory("SUB");
    write_file("SUB/X.INT", seven);
    // The list: [..], [SUB]; in SUB: [..], X.INT.
    sim.key(key::enter).key(key::f1).keys({key::down, key::enter});
    sim.keys({key::down, key::enter});
    sim.keys({key::enter, key::enter, key::escape});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_file(app.dir / "SUB/X.ASC"), seven_line + "\r\n");
}

TEST_F(Program, LongNameIsRefusedNotOverrun) {
    std::string name(65, 'N');
    bool refused = false, still_in_field = false;
    write_file(name + ".INT", seven);   // what the name would be with its extension
    sim.key(key::enter).type(name).key(key::enter);
    look([&] { refused = on_screen(sim, "Filename too long."); });
    sim.key(key::enter);
    look([&] { still_in_field = on_screen(sim, "Binary Instrument file:"); });
    sim.keys({key::escape, key::escape});
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(refused) << sim.dump();
    EXPECT_TRUE(still_in_field);
    // A 62-character name still takes its extension: 66 positions in all.
    AppRun again;
    std::string fits(62, 'F');
    write_file(fits + ".INT", seven);
    again.sim.key(key::enter).type(fits).keys({key::enter, key::enter, key::escape});
    EXPECT_EQ(again.run(), 0);
    EXPECT_EQ(read_file(fits + ".ASC"), seven_line + "\r\n");
}

}   // namespace
