// The file pick list on the simulator over a temporary directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "mxwin.h"
#include "platform/keys.h"
#include "platform/sim/sim.h"
#include "tests/support/cases.h"
#include "tests/support/scratch_dir.h"
#include "winlib/input/file_pick.h"

namespace fs = std::filesystem;

namespace {

// The converter's box: columns 40..59, rows 12..23 (1-based); 0-based, the
// up-arrow row is 12, the list rows 13..20, the down-arrow row 21, the names
// in columns 42..55 and the bar over columns 40..57.
constexpr int up_row = 12, first_row = 13, down_row = 21;
// bar_row() finds the bar by colour alone, so bar_attr must stay different from box_attr.
constexpr uint8_t box_attr = 0x70, bar_attr = 0x0F;

// Each test gets its own scratch directory and simulated machine. The helpers use relative names,
// so the current directory must be the scratch directory whenever files are made. Files and script
// steps are set up first, because pick() does not return until the list closes or the script runs
// dry.
class PickList : public ::testing::Test {
protected:
    // The machine is dropped here, before the fixture's members, and with them the scratch
    // directory, are destroyed.
    void TearDown() override { sim_.reset(); }

    // The stream is a temporary, so the file is closed, one byte long, when the statement ends.
    // Writing an existing name again just replaces it, which lets a case loop call this
    // repeatedly.
    static void file(const fs::path& path) { std::ofstream(path) << "x"; }
    // Missing parents are made too, and a directory that already exists is no error.
    static void folder(const fs::path& path) { fs::create_directories(path); }

    // A fresh machine with a screen full of different cells.
    Sim& start(bool mouse = false) {
        // The old machine must go first: assigning the new one directly would construct it while
        // the old one was still alive.
        sim_.reset();
        PcConfig config;
        config.mouse = mouse;
        sim_ = std::make_unique<Sim>(config);
        // Both calls act on the machine just made, and config.mouse decides whether mouse_init()
        // finds a driver, so they cannot move above it.
        runtime_reset();
        mouse_init();
        // Attributes run from 1 to 200 and characters from '!' to 'z', so no cell is blank or
        // zero. Row 12, column 40 gets attribute (84 + 40) % 200 + 1 = 125 and character '!' +
        // 1000 % 90, which is '+'. Neighbours differ, so a screen put back one cell off shows up.
        for (int row = 0; row < 25; row++)
            for (int column = 0; column < 80; column++)
                scr_put_cell(scr_at(row, column), static_cast<uint16_t>(((row * 7 + column) % 200 + 1) << 8 |
                                                                        ('!' + (row * 80 + column) % 90)));
        // Characters and attributes go into one string, taken after the fill and before any list
        // opens. screen_restored() must join them in the same order.
        before_ = sim_->screen() + sim_->attributes();
        return *sim_;
    }

    // left and top are 1-based, unlike the row constants. The 2 is the margin on both sides of the
    // 14 name columns, giving a bar of 14 + 2 * 2 = 18 columns and a framed box of 20. The 8 list
    // rows, two arrow rows and two frame rows make 12 rows.
    std::string pick(int directories = 1, const char* pattern = "*.INT", int left = 40, int top = 12) {
        return file_pick(left, top, 2, 8, box_attr, bar_attr, directories, pattern);
    }

    // Runs the list until the script runs dry; the screen then shows it.
    void pick_until_waiting(int directories = 1, double stuck_after = 0.5) {
        // The limit is in simulated seconds. It must outlast whatever the list still does by
        // itself after the last scripted step, such as scrolling under a held button.
        sim_->set_stuck_after(stuck_after);
        EXPECT_THROW(pick(directories), SimStuck);
    }

    // Equal cells are not enough: the window slot of the list must also report column -1, so a
    // window left open over an unchanged screen fails too.
    bool screen_restored() const {
        return sim_->screen() + sim_->attributes() == before_ && win_col(pick_slot) == -1;
    }

    // r counts list rows from 0, without the up-arrow row. Trailing blanks are cut, so an unused
    // row reads as an empty string.
    std::string list_row(int r) const {
        std::string text;
        for (int column = 42; column < 56; column++)
            text += static_cast<char>(sim_->ch(first_row + r, column));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    // There are always eight strings, so an expected Rows value has to spell out the empty rows as
    // well.
    std::vector<std::string> list() const {
        std::vector<std::string> rows;
        for (int r = 0; r < 8; r++) rows.push_back(list_row(r));
        return rows;
    }
    // The screen row that carries the bar, or -1.
    int bar_row() const {
        // Both end columns must carry the bar colour, so a bar painted only in part does not
        // count.
        for (int row = up_row; row <= down_row; row++)
            if (sim_->attr(row, 40) == bar_attr && sim_->attr(row, 57) == bar_attr) return row;
        return -1;
    }

    // C.TXT is there to be left out by the *.INT pattern, and S.INT shows whether SUB was really
    // entered.
    void four_names() {
        file("B.INT");
        file("A.INT");
        file("C.TXT");
        // SUB has to exist before S.INT is written: an output stream makes no directories, and
        // file() would not report the failure.
        folder("SUB");
        file("SUB/S.INT");
    }
    // Two digits with a leading zero make name order the same as number order, which holds up to n
    // = 99.
    void numbered_files(int n) {
        for (int i = 1; i <= n; i++) {
            char name[16];
            std::snprintf(name, sizeof name, "F%02d.INT", i);
            file(name);
        }
    }

    // Declared first because dir_ is initialised from it. Members are destroyed in reverse order,
    // so the directory also outlives the rest.
    ScratchDir scratch_;
    fs::path dir_ = scratch_.path();
    std::unique_ptr<Sim> sim_;
    // The screen as start() filled it, characters first and then attributes.
    std::string before_;
};

using Rows = std::vector<std::string>;

TEST_F(PickList, DirectoriesFirstThenFilesSorted) {
    four_names();
    start();
    pick_until_waiting();
    // SUB is listed although it does not match *.INT: the pattern filters files only.
    EXPECT_EQ(list(), (Rows{"[..]", "[SUB]", "A.INT", "B.INT", "", "", "", ""}));
    // The bar starts on the first entry, not on the up-arrow row above it. The key counts in the
    // other tests start from here.
    EXPECT_EQ(bar_row(), first_row);
    // With L = 39, M = 2 and k = 7 this gives 39 + 7 = 46 and 39 + 15 + 4 - 7 = 51.
    for (int column : {46, 51}) {   // L + k and L + 15 + 2M - k, 0-based
        EXPECT_EQ(sim_->ch(up_row, column), 0x18) << column;
        EXPECT_EQ(sim_->ch(down_row, column), 0x19) << column;
    }
    EXPECT_EQ(sim_->ch(up_row, 45), ' ');
    // C9h and BCh are the top left and bottom right double corners of code page 437. Row 11,
    // column 39 is the 1-based 12 and 40 passed to pick().
    EXPECT_EQ(sim_->ch(11, 39), 0xC9);   // the double frame round the box
    EXPECT_EQ(sim_->ch(22, 58), 0xBC);
    // Two rows below the bar, on A.INT, the plain box colour must show.
    EXPECT_EQ(sim_->attr(first_row + 2, 42), box_attr);
}

TEST_F(PickList, ClosingGivesTheResultAndPutsTheScreenBack) {
    four_names();
    struct Case {
        const char* what;
        bool mouse;
        std::vector<uint16_t> keys;
        // Bit 1 is the left button and bit 2 the right, so 3 presses both. 0 leaves the mouse
        // alone.
        uint16_t click;   // driver bits pressed after the keys, then released
        std::string result;
    };
    // The entries are [..], [SUB], A.INT and B.INT, so two Downs reach A.INT and three reach
    // B.INT. The bar passes over blank rows: End goes to the down-arrow row and one Up from there
    // lands on B.INT. An empty result means that the list was closed without a file.
    const Case cases[] = {
        {"Escape", false, {key::escape}, 0, ""},
        {"Space", false, {key::space}, 0, ""},
        {"right button", true, {}, 2, ""},
        {"Enter on a file", false, {key::down, key::down, key::enter}, 0, "A.INT"},
        {"left click on a file", true, {key::down, key::down, key::down}, 1, "B.INT"},
        {"F1 on a file", false, {key::down, key::down, key::f1}, 0, "A.INT"},
        {"F1 on a directory", false, {key::down, key::f1}, 0, ""},
        {"Right on a file", false, {key::end, key::up, key::right}, 0, "B.INT"},
        {"F1 on the up-arrow row at the top does nothing",
         false,
         {key::up, key::f1, key::down, key::down, key::down, key::enter},
         0,
         "A.INT"},
        {"both buttons on a directory", true, {}, 3, ""},
    };
    for_each_case(cases, [&](const Case& c) {
        fs::current_path(dir_);
        Sim& sim = start(c.mouse);
        for (uint16_t k : c.keys) sim.key(k);
        if (c.click) sim.mouse_buttons(c.click).mouse_buttons(0);
        EXPECT_EQ(pick(), c.result);
        EXPECT_TRUE(screen_restored()) << "\n" << sim.dump();
        // None of these cases enters a directory, so the current directory must be the same after
        // the list closes.
        EXPECT_EQ(fs::current_path(), dir_);
    });
}

// The result is a bare file name. What tells the caller where the file lies is the current
// directory, which the list leaves changed after entering a directory, so both are checked.
TEST_F(PickList, EnteringDirectories) {
    four_names();
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        std::string result;
        fs::path cwd;
    };
    // Every new listing puts the bar back on [..]. In SUB, Down and Enter therefore take S.INT,
    // while Enter alone goes back up, where two Downs reach A.INT again.
    const Case cases[] = {
        {"into SUB", {key::down, key::enter, key::down, key::enter}, "S.INT", dir_ / "SUB"},
        {"into SUB and back up",
         {key::down, key::enter, key::enter, key::down, key::down, key::enter},
         "A.INT",
         dir_},
        {"a click enters", {key::down}, "S.INT", dir_ / "SUB"},
    };
    for_each_case(cases, [&](const Case& c) {
        // The case before may have ended in SUB, and the keys count from the listing of dir_.
        fs::current_path(dir_);
        // The mouse case is recognised by its text, so this string and the one in the table must
        // be changed together.
        bool clicking = std::string(c.what) == "a click enters";
        Sim& sim = start(clicking);
        for (uint16_t k : c.keys) sim.key(k);
        // Down has already brought the bar to [SUB], and the click acts there. The two keys after
        // the release belong to the new listing, where they take S.INT.
        if (clicking) sim.mouse_buttons(1).mouse_buttons(0).keys({key::down, key::enter});
        EXPECT_EQ(pick(), c.result);
        EXPECT_EQ(fs::current_path(), c.cwd);
        EXPECT_TRUE(screen_restored());
    });
}

TEST_F(PickList, ASubdirectoryShowsItsParent) {
    four_names();
    start().keys({key::down, key::enter});
    pick_until_waiting();
    EXPECT_EQ(list(), (Rows{"[..]", "S.INT", "", "", "", "", "", ""}));
    // SUB was entered from the second row, yet the bar starts at the top of the new listing.
    EXPECT_EQ(bar_row(), first_row);
}

TEST_F(PickList, ADirectoryThatCannotBeEnteredIsListedAgain) {
    four_names();
    fs::path sub = dir_ / "SUB";
    // SUB goes away while the list shows it.
    start().keys({key::down}).check([&] { fs::remove_all(sub); }).key(key::enter);
    // The failed entry must not end the list: the directory is read again, now without SUB, the
    // bar returns to the first entry and the current directory stays as it was.
    pick_until_waiting();
    EXPECT_EQ(fs::current_path(), dir_);
    EXPECT_EQ(list(), (Rows{"[..]", "A.INT", "B.INT", "", "", "", "", ""}));
    EXPECT_EQ(bar_row(), first_row);
}

// Eight characters, a dot and three more make 12, and the brackets make 14, exactly the width of
// the name columns. A name cut short would show here and could not be entered either.
TEST_F(PickList, TwelveCharacterDirectoryNameShownWholeAndEntered) {
    folder("ABCDEFGH.XYZ");
    file("ABCDEFGH.XYZ/Q.INT");
    start().keys({key::down});
    pick_until_waiting();
    EXPECT_EQ(list_row(1), "[ABCDEFGH.XYZ]");
    // The first run only looked at the list and never left dir_, so the second can start from the
    // same listing.
    start().keys({key::down, key::enter, key::down, key::enter});
    EXPECT_EQ(pick(), "Q.INT");
    EXPECT_EQ(fs::current_path(), dir_ / "ABCDEFGH.XYZ");
}

// Each part is a valid 8.3 name and only the whole path is too long for DOS. Entering SUB must
// therefore go by its name relative to the current directory, not by a full path built from it.
TEST_F(PickList, AHostPathTooLongForDosIsEnteredByItsName) {
    fs::path deep = dir_;
    while (deep.string().size() < 90) deep /= "LONGPATH";
    folder(deep / "SUB");
    file(deep / "SUB" / "IN.INT");
    fs::current_path(deep);
    start().keys({key::down, key::enter, key::down, key::enter});
    EXPECT_EQ(pick(), "IN.INT");
    EXPECT_EQ(fs::current_path(), deep / "SUB");
}

TEST_F(PickList, TypingALetter) {
    // Ten names with A, then B and C: the eight rows first show A01 to A08, so B.INT is out of
    // sight until the list moves.
    for (const char* name : {"A01.INT", "A02.INT", "A03.INT", "A04.INT", "A05.INT", "A06.INT", "A07.INT",
                             "A08.INT", "A09.INT", "A10.INT", "B.INT", "C.INT"})
        file(name);
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        Rows rows;
        int bar;
    };
    // Page Down brings A08 to the top, so B.INT is already in view on the fourth row and only the
    // bar moves. After c the top entry is C.INT with no A below it, so the search goes on from the
    // start and finds A01. Two a's from A01 step to A02 and then A03.
    const Case cases[] = {
        {"b off the screen comes to the first row",
         {key::of_char('b')},
         {"B.INT", "C.INT", "", "", "", "", "", ""},
         first_row},
        {"B likewise", {key::of_char('B')}, {"B.INT", "C.INT", "", "", "", "", "", ""}, first_row},
        {"b on the screen: the bar moves to it",
         {key::page_down, key::of_char('b')},
         {"A08.INT", "A09.INT", "A10.INT", "B.INT", "C.INT", "", "", ""},
         first_row + 3},
        {"c, then a wraps round to the first entry",
         {key::of_char('c'), key::of_char('a')},
         {"A01.INT", "A02.INT", "A03.INT", "A04.INT", "A05.INT", "A06.INT", "A07.INT", "A08.INT"},
         first_row},
        {"a letter nothing starts with changes nothing",
         {key::of_char('z')},
         {"A01.INT", "A02.INT", "A03.INT", "A04.INT", "A05.INT", "A06.INT", "A07.INT", "A08.INT"},
         first_row},
        {"a on the screen moves the bar to the next A",
         {key::of_char('a'), key::of_char('a')},
         {"A01.INT", "A02.INT", "A03.INT", "A04.INT", "A05.INT", "A06.INT", "A07.INT", "A08.INT"},
         first_row + 2},
    };
    for_each_case(cases, [&](const Case& c) {
        Sim& sim = start();
        for (uint16_t k : c.keys) sim.key(k);
        pick_until_waiting(0);
        EXPECT_EQ(list(), c.rows);
        EXPECT_EQ(bar_row(), c.bar);
    });
    // Enter must take the entry the letter moved to, which shows that the choice follows the list
    // and not just the painting.
    start().keys({key::of_char('b'), key::enter});
    EXPECT_EQ(pick(0), "B.INT");
}

TEST_F(PickList, ScrollingKeys) {
    numbered_files(20);
    // Seven Downs go from the first list row to the eighth, and one more reaches the down-arrow
    // row.
    std::vector<uint16_t> to_down_row(8, key::down);   // from the first entry
    // The first list comes in by value, so to_down_row stays unchanged for the cases that follow.
    auto with = [](std::vector<uint16_t> a, std::initializer_list<uint16_t> b) {
        a.insert(a.end(), b);
        return a;
    };
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        std::string first;   // on the first list row
        std::string last;    // on the last list row
        int bar;
    };
    // A page is seven entries for eight rows, so one entry stays in view: F01 to F08 becomes F08
    // to F15. On an arrow row the moving keys scroll the entries under the bar while the bar keeps
    // its row, so the first Up after Page Down only reaches the up-arrow row and the second
    // scrolls back to F07.
    const Case cases[] = {
        {"Ctrl+Page Down: the last entry alone", {key::ctrl_page_down}, "F20.INT", "", first_row},
        {"Ctrl+Page Up back", {key::ctrl_page_down, key::ctrl_page_up}, "F01.INT", "F08.INT", first_row},
        {"Page Down: seven entries on", {key::page_down}, "F08.INT", "F15.INT", first_row},
        {"Page Down twice, Page Up",
         {key::page_down, key::page_down, key::page_up},
         "F08.INT",
         "F15.INT",
         first_row},
        {"Page Up on the down-arrow row stays there", with(to_down_row, {key::page_down, key::page_up}),
         "F01.INT", "F08.INT", down_row},
        {"Down on the down-arrow row scrolls one", with(to_down_row, {key::down}), "F02.INT", "F09.INT",
         down_row},
        {"Enter on the down-arrow row scrolls one", with(to_down_row, {key::enter, key::enter}), "F03.INT",
         "F10.INT", down_row},
        {"Up on the up-arrow row at the top changes nothing",
         {key::up, key::up, key::enter},
         "F01.INT",
         "F08.INT",
         up_row},
        {"Up on the up-arrow row scrolls back",
         {key::page_down, key::up, key::up},
         "F07.INT",
         "F14.INT",
         up_row},
        {"Tab on the up-arrow row scrolls back like Enter",
         {key::page_down, key::up, key::tab},
         "F07.INT",
         "F14.INT",
         up_row},
        {"Tab on the down-arrow row scrolls on", with(to_down_row, {key::tab}), "F02.INT", "F09.INT",
         down_row},
    };
    for_each_case(cases, [&](const Case& c) {
        Sim& sim = start();
        for (uint16_t k : c.keys) sim.key(k);
        pick_until_waiting(0);
        EXPECT_EQ(list_row(0), c.first);
        EXPECT_EQ(list_row(7), c.last);
        EXPECT_EQ(bar_row(), c.bar);
    });
}

TEST_F(PickList, DownOnTheDownArrowRowStopsWithTheLastEntryOnTop) {
    numbered_files(12);
    Sim& sim = start();
    // Eight Downs reach the arrow row and 11 scrolls bring F12 to the top. The other 19 must
    // change nothing.
    for (int i = 0; i < 8 + 30; i++) sim.key(key::down);
    pick_until_waiting(0);
    EXPECT_EQ(list(), (Rows{"F12.INT", "", "", "", "", "", "", ""}));
    EXPECT_EQ(bar_row(), down_row);
    // F1 on the down-arrow row takes the entry just below the rows shown:
    // there is none, so nothing happens.
    start();
    for (int i = 0; i < 8 + 30; i++) sim_->key(key::down);
    // Up from the down-arrow row passes the seven blank rows and lands on F12.INT, the only entry
    // still shown.
    sim_->keys({key::f1, key::up, key::enter});
    EXPECT_EQ(pick(0), "F12.INT");
}

TEST_F(PickList, HoldingTheButtonOnTheDownArrowRowScrolls) {
    numbered_files(20);
    // The bar starts on item 1; 16 mickeys move it by one item, so 128 take
    // the pointer to the down-arrow row (item 9). The motion comes once the
    // bar runs: before it, the bar puts the pointer on its start item.
    Sim& sim = start(true);
    sim.after(0.3).mouse_move(0, 128).mouse_buttons(1);
    // Going from F01 to F20 takes 19 scrolls, about 0.95 seconds at five hundredths each, so the
    // usual limit of half a second could end the run too early.
    pick_until_waiting(0, 5);
    EXPECT_EQ(list(), (Rows{"F20.INT", "", "", "", "", "", "", ""}));
    // Each scroll waits for the clock: half a second holds ten pauses of
    // five hundredths at most, and the scroll that started them.
    start(true);
    sim_->after(0.3).mouse_move(0, 128).mouse_buttons(1).after(0.5).mouse_buttons(0);
    pick_until_waiting(0);
    std::string top = list_row(0);
    // The length is checked first because the digits are cut out by position.
    ASSERT_EQ(top.size(), 7u) << top;
    // "F07.INT" gives 7 - 1 = 6, the number of scrolls so far.
    int index = std::atoi(top.substr(1, 2).c_str()) - 1;
    // The lower bound is loose and only shows that holding repeats the scroll. The upper one is
    // ten pauses plus the first scroll.
    EXPECT_GE(index, 2) << top;
    EXPECT_LE(index, 11) << top;
    EXPECT_EQ(bar_row(), down_row);
    // Held to the end, then Up and Enter take the last entry.
    start(true);
    // Three seconds are more than the 19 scrolls need, so the list stands at its end before the
    // button comes up.
    sim_->after(0.3).mouse_move(0, 128).mouse_buttons(1).after(3).mouse_buttons(0);
    sim_->keys({key::up, key::enter});
    EXPECT_EQ(pick(0), "F20.INT");
    EXPECT_TRUE(screen_restored());
}

// A plain step comes at the first idle after a poll: in the pause after the
// list is drawn, before the bar is painted and the pointer placed, so a probe
// sees no bar and a motion is undone. A settled step waits for the bar.
TEST_F(PickList, SettledStepsComeOnceTheBarWaits) {
    struct Case {
        const char* what;
        bool settled, probe_first;
        // -2 is also what the two locals start with, so a probe that was not scripted compares
        // equal.
        int bar_first, bar_after_motion;   // -1: no bar; -2: not looked at
    };
    const Case cases[] = {
        {"a plain probe sees no bar", false, true, -1, -2},
        {"a plain motion is undone", false, false, -2, first_row},
        {"settled steps", true, true, first_row, first_row + 1},
    };
    for_each_case(cases, [&](const Case& c) {
        numbered_files(3);
        Sim& sim = start(true);
        int bar_first = -2, bar_after_motion = -2;
        if (c.probe_first) {
            if (c.settled) sim.when_settled();
            sim.check([&] { bar_first = bar_row(); });
        }
        // when_settled() is called anew ahead of each step that has to wait for the bar.
        if (c.settled) sim.when_settled();
        sim.mouse_move(0, 16);   // one item down
        if (c.bar_after_motion != -2) sim.when_settled().check([&] { bar_after_motion = bar_row(); });
        // Escape has to be settled as well, or it could close the list before the probes have seen
        // the bar.
        sim.when_settled().key(key::escape);
        EXPECT_EQ(pick(0), "");
        EXPECT_EQ(bar_first, c.bar_first);
        EXPECT_EQ(bar_after_motion, c.bar_after_motion);
    });
}

TEST_F(PickList, NothingFoundOrNoRoomGivesThePattern) {
    four_names();
    struct Case {
        const char* what;
        int directories;
        const char* pattern;
        int left, top;
    };
    // The box is 20 columns by 12 rows: a left column of 66 would end at 85 and a top row of 15 at
    // 26.
    const Case cases[] = {
        {"no matching file and no directories asked", 0, "*.QQQ", 40, 12},
        {"right column past 80", 1, "*.INT", 66, 12},
        {"bottom row past 25", 1, "*.INT", 40, 15},
        {"left column 0", 1, "*.INT", 0, 12},
        {"top row 0", 1, "*.INT", 40, 0},
    };
    for_each_case(cases, [&](const Case& c) {
        // No key is scripted, so pick() has to return without waiting for one.
        start();
        EXPECT_EQ(pick(c.directories, c.pattern, c.left, c.top), c.pattern);
        EXPECT_TRUE(screen_restored());
    });
    // The box that just fits: right column 80, bottom row 25.
    start().key(key::escape);
    // 61 + 19 = 80 and 14 + 11 = 25. The empty result comes from Escape, whereas a refused box
    // would have given the pattern, so the list did open.
    EXPECT_EQ(pick(1, "*.INT", 61, 14), "");
    EXPECT_TRUE(screen_restored());
}

// The table holds 255 entries and the files fill it, which leaves no room for [..] and SUB even
// though directories are asked for.
TEST_F(PickList, ThreeHundredFilesListTheFirst255) {
    for (int i = 0; i < 300; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "N%03d.INT", i);
        file(name);
    }
    folder("SUB");
    start().keys({key::ctrl_page_down, key::enter});
    std::string result = pick();
    EXPECT_EQ(pick_count(), 255);
    // A directory entry begins with a zero byte and its name follows from byte 1.
    for (int i = 0; i < pick_count(); i++) EXPECT_NE(pick_table()[i][0], 0) << "a directory listed";
    // Which file comes last is left open: only the form of N000.INT is checked, eight characters
    // beginning with N.
    EXPECT_EQ(result.size(), 8u) << result;
    EXPECT_EQ(result[0], 'N');
    EXPECT_TRUE(screen_restored());
}

// The table is filled by hand, without a directory on disk, so names can be tried that depend on
// the exact byte order.
TEST(PickSort, SignedBytesOverWholeEntries) {
    Sim sim;
    runtime_reset();
    struct Entry {
        bool directory;
        const char* name;
    };
    // Two equal entries as well: exchanging them would never end the sort.
    const Entry entries[] = {{false, "AB.C"}, {false, "\xE9T.INT"}, {true, "ZED"}, {false, "AB"},
                             {false, "B"},    {false, "A.X"},       {true, ".."},  {false, "B"}};
    PickEntry* table = pick_table();
    int n = 0;
    for (const Entry& e : entries) {
        uint8_t* entry = table[n++];
        // The filler makes it visible if the sort writes over a byte that belongs to no name.
        std::memset(entry, 0x55, pick_entry_size);   // bytes an entry does not set
        // A file name starts at byte 0 and a directory name at byte 1, behind the zero mark. Both
        // are padded with blanks to 14 characters.
        int at = e.directory ? 1 : 0;
        if (e.directory) entry[0] = 0;
        size_t length = std::strlen(e.name);
        std::memcpy(entry + at, e.name, length);
        std::memset(entry + at + length, ' ', 14 - length);
    }
    pick_set_count(n);
    // E9h is -23 as a signed byte and sorts before the zero mark of directories, which sorts
    // before the letters. The blank padding (20h) is below the dot (2Eh), so AB comes before AB.C,
    // and the dot is below B, so A.X comes before AB.
    pick_sort();
    // A byte of 80h or above is negative: before the directories, too.
    const char* expected[] = {"\xE9T.INT", "..", "ZED", "A.X", "AB", "AB.C", "B", "B"};
    for (int i = 0; i < n; i++) {
        const uint8_t* entry = table[i];
        int at = entry[0] == 0 ? 1 : 0;
        std::string name(reinterpret_cast<const char*>(entry + at), 14);
        // Each test name must be shorter than 14 characters: without a blank, find() gives npos
        // and erase() throws.
        name.erase(name.find(' '));
        EXPECT_EQ(name, expected[i]) << i;
        EXPECT_EQ(entry[15], 0x55) << i;
    }
}

}   // namespace
