// wlbuild, run as the program it is: libraries it builds are read back by
// the runtime's own loader cell for cell, and extract then build gives the
// same bytes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mxwin.h"
#include "platform/cp437.h"
#include "platform/sim/sim.h"
#include "tests/support/cases.h"
#include "tests/support/window_files.h"

namespace {

// Runs the built wlbuild through the shell and checks its exit status, its output and the files it
// leaves. The tests write window sources as text, let the tool turn them into libraries or single
// window files, and compare the outcome with the loader's decoded cells, with fixed text, or byte
// for byte with a second build. The fixture's scratch directory is the current one throughout a
// test, so the tool and the runtime's loader find the same files by plain names.
struct ToolRun {
    int status;
    std::string out, err;
};

// A file that cannot be opened gives an empty string, not an error, so the tests assert the tool's
// status before they compare file contents.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// wlbuild with `args` (already quoted where needed), in the current directory.
ToolRun wlbuild(const std::string& args) {
    std::string command = std::string(MX_BINARY_DIR) + "/wlbuild " + args + " >out.txt 2>err.txt";
    int raw = std::system(command.c_str());
    // -1 marks a command that did not exit normally; it lies outside the exit statuses 0 to 255.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp("out.txt"), slurp("err.txt")};
}

void write_text(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the tool starts.
    std::ofstream(path, std::ios::binary) << text;
}

// `cells` holds character and attribute by turns, row after row, 2 * width * height bytes in all;
// column and row count from 0.
struct TestWindow {
    std::string name;
    int column, row, width, height;
    std::vector<uint8_t> cells;
};

// The source of a window written out by hand (not by the tool): UTF-8
// cells, U+2400 for 00h, and attributes as hex digits.
std::string source_of(const TestWindow& w) {
    std::string s = "# a test window\nwindow " + w.name + "\nat " + std::to_string(w.column) + " " +
                    std::to_string(w.row) + "\nsize " + std::to_string(w.width) + " " +
                    std::to_string(w.height) + "\ncells\n";
    for (int r = 0; r < w.height; ++r) {
        for (int c = 0; c < w.width; ++c) {
            // With a width of 64, the character at row 1, column 2 is byte 2 * (64 + 2) = 132, and
            // its attribute is byte 133.
            uint8_t code = w.cells[static_cast<size_t>(2 * (r * w.width + c))];
            // The length cp437_utf8 returns bounds the append, so no closing null is needed here.
            char utf8[4];
            if (code == 0)
                s += "\xE2\x90\x80";
            else
                s.append(utf8, static_cast<size_t>(cp437_utf8(code, utf8)));
        }
        s += "\n";
    }
    // The hex form needs no legend character for each attribute, so a window may use all 256 of
    // them.
    s += "attributes hex\n";
    char hex[3];
    for (int r = 0; r < w.height; ++r) {
        for (int c = 0; c < w.width; ++c) {
            std::snprintf(hex, sizeof hex, "%02X", w.cells[static_cast<size_t>(2 * (r * w.width + c) + 1)]);
            s += hex;
        }
        s += "\n";
    }
    return s;
}

// Windows of every kind: all 256 characters and attributes, a noisy full
// screen that is stored raw, one that encodes, one cell, long names.
std::vector<TestWindow> test_windows() {
    // The standard fixes this generator's sequence for a given seed, so the noise is the same in
    // each run and a failure can be repeated.
    std::mt19937 random(7);
    std::vector<TestWindow> windows;
    auto add = [&](std::string name, int column, int row, int width, int height, int kind) {
        TestWindow w{std::move(name), column, row, width, height, {}};
        for (int i = 0; i < width * height; ++i) {
            // Drawn for each cell whatever the kind, so a change in a window's size or place in
            // the list alters the noise of those after it.
            uint32_t r = random();
            // Kind 0 counts characters up and attributes down, kind 1 takes two bytes of the
            // random number, and kind 2 changes its character after 40 cells: cell 85 gives 85 /
            // 40 % 3 = 2, hence 22h.
            w.cells.push_back(static_cast<uint8_t>(kind == 0 ? i : kind == 1 ? r : ' ' + i / 40 % 3));
            w.cells.push_back(static_cast<uint8_t>(kind == 0 ? 255 - i % 256 : kind == 1 ? r >> 8 : 0x17));
        }
        windows.push_back(w);
    };
    // Eight letters fill the directory's name field with no zero byte after them, and 64 by 4
    // cells hold each of the 256 codes once.
    add("ALLCODES", 10, 3, 64, 4, 0);
    add("NOISE", 0, 0, 80, 25, 1);
    add("CALM", 0, 0, 80, 25, 2);
    // The screen's last cell, the farthest place a window can start.
    add("ONE", 79, 24, 1, 1, 1);
    // This name is the beginning of the next one, so a lookup by prefix could confuse the two.
    add("MSGBOX", 18, 11, 44, 3, 2);
    add("MSGBOX2", 1, 2, 3, 4, 1);
    add("A", 5, 5, 20, 10, 1);
    return windows;
}

// Members are made in this order and destroyed in reverse: the directory is current before the
// simulator exists and is removed after it is gone.
struct Wlbuild : ::testing::Test {
    ScratchDir scratch;
    Sim sim;
    void SetUp() override { runtime_reset(); }
};

TEST_F(Wlbuild, LibraryIsReadBackByTheLoaderCellForCell) {
    std::vector<TestWindow> windows = test_windows();
    std::string sources;
    for (const TestWindow& w : windows) {
        std::string file = w.name + ".win.txt";
        for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        write_text(file, source_of(w));
        sources += " " + file;
    }
    ToolRun run = wlbuild("build LIB.WLB" + sources);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(wl_open("LIB"), 0);
    for (const TestWindow& w : windows) {
        // Slot 0 serves each window in turn, so it is freed before the next load.
        slot_free(0);
        ASSERT_EQ(win_load(w.name.c_str(), 0), 0) << w.name;
        int column, row, width, height;
        ASSERT_EQ(img_expand(0, &column, &row, &width, &height), 0);
        EXPECT_EQ(column, w.column) << w.name;
        EXPECT_EQ(row, w.row) << w.name;
        ASSERT_EQ(width, w.width) << w.name;
        ASSERT_EQ(height, w.height) << w.name;
        // img_buffer is shared by all expansions; the first 2 * width * height bytes belong to the
        // window just expanded.
        EXPECT_EQ(std::vector<uint8_t>(img_buffer, img_buffer + 2 * width * height), w.cells) << w.name;
    }
    // The noisy full screen went in raw, the calm one encoded.
    ToolRun list = wlbuild("list LIB.WLB");
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("NOISE"), std::string::npos);
    // A data length of 4000 is 80 * 25 * 2, the size of the cells as they stand.
    EXPECT_NE(list.out.find("   0   0  80  25  4000\n"), std::string::npos) << list.out;

    // The same windows one by one as window files.
    for (const TestWindow& w : windows) {
        std::string file = w.name + ".win.txt";
        for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ASSERT_EQ(wlbuild("win OUT.WIN " + file).status, 0) << w.name;
        slot_free(0);
        // A name with an extension is loaded as a window file, while the plain names above came
        // from the open library.
        ASSERT_EQ(win_load("OUT.WIN", 0), 0) << w.name;
        EXPECT_EQ(win_width(0), w.width);
        // win_col counts from 1, the source and img_expand from 0.
        EXPECT_EQ(win_col(0), w.column + 1);
    }
}

TEST_F(Wlbuild, ListGivesOneLinePerEntryInDirectoryOrder) {
    // The name is in lower case and this source is given first, yet the list must show ZETA, after
    // ALPHA. The four empty lines are its four rows of cells, shorter than the width.
    write_text("b.win.txt",
               "window zeta\nat 1 2\nsize 3 4\nlegend x 1F\ncells\n\n\n\n\nattributes\nxxx\nxxx\nxxx\nxxx\n");
    write_text("a.win.txt", "window ALPHA\nat 0 0\nsize 1 1\nlegend x 07\ncells\nQ\nattributes\nx\n");
    ASSERT_EQ(wlbuild("build L.WLB b.win.txt a.win.txt").status, 0);
    ToolRun list = wlbuild("list L.WLB");
    ASSERT_EQ(list.status, 0);
    // The directory (2 entries) ends at 28; ALPHA's record is 13 bytes.
    EXPECT_EQ(list.out,
              "ALPHA          28   0   0   1   1     6\n"
              "ZETA           41   1   2   3   4     6\n");
}

TEST_F(Wlbuild, ExtractThenBuildGivesTheSameBytes) {
    std::vector<TestWindow> windows = test_windows();
    std::string sources;
    for (const TestWindow& w : windows) {
        write_text(w.name + ".src", source_of(w));
        sources += " " + w.name + ".src";
    }
    ASSERT_EQ(wlbuild("build LIB.WLB" + sources).status, 0);
    std::string program_library = std::string(MX_BINARY_DIR) + "/MX.WLB";
    for (const std::string& library : {std::string("LIB.WLB"), program_library}) {
        // Sources left from the library before would match the pattern below and end up in the new
        // build.
        std::filesystem::remove_all("out");
        ToolRun extract = wlbuild("extract '" + library + "' out");
        ASSERT_EQ(extract.status, 0) << extract.err;
        EXPECT_EQ(extract.err, "") << library;
        // The pattern yields another order than the first build's command line, where A came last,
        // so equal bytes also show that the order of the arguments does not matter.
        ASSERT_EQ(wlbuild("build AGAIN.WLB out/*.win.txt").status, 0) << library;
        EXPECT_EQ(slurp("AGAIN.WLB"), slurp(library)) << library;
    }
    // The extracted sources are editable text: a legend, UTF-8 cells.
    std::string msgbox = slurp("out/msgbox.win.txt");
    EXPECT_NE(msgbox.find("legend "), std::string::npos) << msgbox;
    EXPECT_NE(msgbox.find("\xE2\x95\x94\xE2\x95\x90"), std::string::npos) << msgbox;   // ╔═
}

// A cell row may read like the "attributes" line; it is told apart by its
// cells (more than the width), not by its UTF-8 bytes, so that the source
// extract writes, padded to the width, builds again.
TEST_F(Wlbuild, CellRowThatReadsAttributesSurvivesExtract) {
    // The row is 12 cells in 14 bytes, and padding makes it 14 cells in 16 bytes: counted in bytes
    // it would exceed the width of 14, counted in cells it does not.
    write_text("odd.win.txt",
               "window ODD\nat 0 0\nsize 14 2\nlegend a 07\ncells\nattributes \xE2\x95\x94\nx\n"
               "attributes\naaaaaaaaaaaaaa\naaaaaaaaaaaaaa\n");
    ASSERT_EQ(wlbuild("build ODD.WLB odd.win.txt").status, 0);
    ToolRun extract = wlbuild("extract ODD.WLB out");
    ASSERT_EQ(extract.status, 0) << extract.err;
    ToolRun again = wlbuild("build AGAIN.WLB out/odd.win.txt");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(slurp("AGAIN.WLB"), slurp("ODD.WLB"));
}

TEST_F(Wlbuild, ShowPrintsCellsThenAttributes) {
    // The second row has two cells for a width of 3; the expected output shows it filled up with a
    // blank.
    write_text("w.win.txt",
               "window TINY\nat 2 3\nsize 3 2\nlegend a 1E\nlegend b 4F\ncells\n\xE2\x95\x94\xE2\x95\x90x\n "
               "y\nattributes\nabb\nbba\n");
    ASSERT_EQ(wlbuild("build T.WLB w.win.txt").status, 0);
    ASSERT_EQ(wlbuild("win T.WIN w.win.txt").status, 0);
    const std::string expected =
        "window TINY\nat 2 3\nsize 3 2\ncells\n\xE2\x95\x94\xE2\x95\x90x\n y \nattributes "
        "hex\n1E4F4F\n4F4F1E\n";
    // Asked for in lower case, the member is still found as TINY.
    ToolRun member = wlbuild("show T.WLB tiny");
    ASSERT_EQ(member.status, 0) << member.err;
    EXPECT_EQ(member.out, expected);
    ToolRun file = wlbuild("show T.WIN");
    ASSERT_EQ(file.status, 0) << file.err;
    // The record has no field for a name, so the one shown comes from the file name T.WIN; the
    // rest must match the member's output.
    EXPECT_EQ(file.out, "window T" + expected.substr(expected.find('\n')));
    // Colours: PC 1 blue is ANSI 4, PC 14 yellow is bright ANSI 3, PC 4 red is ANSI 1.
    ToolRun colour = wlbuild("show --color T.WLB TINY");
    ASSERT_EQ(colour.status, 0) << colour.err;
    // Colours are written where the attribute changes, not for each cell, and the reset at a row's
    // end makes the next row state them again. 4Fh is bright white on red, hence 97;41.
    EXPECT_EQ(colour.out,
              "\x1b[93;44m\xE2\x95\x94\x1b[97;41m\xE2\x95\x90x\x1b[0m\n"
              "\x1b[97;41m y\x1b[93;44m \x1b[0m\n");
}

TEST_F(Wlbuild, BadSourcesAndFilesAreRefused) {
    // A valid end for a 2 by 1 window; after a header that says 1 by 1 it has too many cells, and
    // after 2 by 3 too few rows.
    const std::string good_tail = "cells\nab\nattributes\nxx\n";
    struct Case {
        const char* what;
        std::string source;
    };
    // E2 82 AC is the euro sign, sound UTF-8 but absent from code page 437; C3 starts a two-byte
    // character that the line end cuts off.
    const Case cases[] = {
        {"name too long", "window NINECHARS\nat 0 0\nsize 2 1\nlegend x 07\n" + good_tail},
        {"name with a dot", "window A.B\nat 0 0\nsize 2 1\nlegend x 07\n" + good_tail},
        {"off the screen", "window A\nat 79 0\nsize 2 1\nlegend x 07\n" + good_tail},
        {"width 0", "window A\nat 0 0\nsize 0 1\nlegend x 07\n" + good_tail},
        {"no size", "window A\nat 0 0\nlegend x 07\n" + good_tail},
        {"too many cells in a row", "window A\nat 0 0\nsize 1 1\nlegend x 07\n" + good_tail},
        {"character outside the PC set",
         "window A\nat 0 0\nsize 2 1\nlegend x 07\ncells\n\xE2\x82\xAC\nattributes\nxx\n"},
        {"not UTF-8", "window A\nat 0 0\nsize 2 1\nlegend x 07\ncells\n\xC3\nattributes\nxx\n"},
        {"unknown legend character", "window A\nat 0 0\nsize 2 1\nlegend x 07\ncells\nab\nattributes\nxy\n"},
        {"short attribute row", "window A\nat 0 0\nsize 2 1\nlegend x 07\ncells\nab\nattributes\nx\n"},
        {"bad hex", "window A\nat 0 0\nsize 2 1\ncells\nab\nattributes hex\n07G7\n"},
        {"missing rows", "window A\nat 0 0\nsize 2 3\nlegend x 07\n" + good_tail},
        {"raw but not a full screen", "window A\nat 0 0\nsize 2 1\nencoding raw\nlegend x 07\n" + good_tail},
        {"text after the attributes", "window A\nat 0 0\nsize 2 1\nlegend x 07\n" + good_tail + "more\n"},
    };
    for_each_case(cases, [&](const Case& c) {
        write_text("bad.win.txt", c.source);
        ToolRun run = wlbuild("build BAD.WLB bad.win.txt");
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find("bad.win.txt:"), std::string::npos) << run.err;
    });
    write_text("a.win.txt", "window SAME\nat 0 0\nsize 2 1\nlegend x 07\n" + good_tail);
    write_text("b.win.txt", "window same\nat 0 0\nsize 2 1\nlegend x 07\n" + good_tail);
    // Names are compared without regard to case, so the second source repeats the first one's
    // name.
    ToolRun twice = wlbuild("build T.WLB a.win.txt b.win.txt");
    EXPECT_NE(twice.status, 0);
    EXPECT_NE(twice.err.find("SAME"), std::string::npos) << twice.err;

    // A library starts with the word 1, as make_library writes it; a 2 there must be refused.
    write_file("JUNK.WLB", {2, 0, 0, 0});
    EXPECT_NE(wlbuild("list JUNK.WLB").status, 0);
    EXPECT_NE(wlbuild("show JUNK.WLB A").status, 0);
    EXPECT_NE(wlbuild("list MISSING.WLB").status, 0);
    EXPECT_NE(wlbuild("frobnicate").status, 0);
    // With a good library in place, the failure that follows can come from the window's name
    // alone.
    ASSERT_EQ(wlbuild("build T.WLB a.win.txt").status, 0);
    EXPECT_NE(wlbuild("show T.WLB OTHER").status, 0);
}

// Each failure names its file once, with the system's reason; a library
// shown without a window's name is a wrong command line.
TEST_F(Wlbuild, FailuresSayWhichFileAndWhy) {
    write_text("a.win.txt", "window A\nat 0 0\nsize 2 1\nlegend x 07\ncells\nab\nattributes\nxx\n");
    ASSERT_EQ(wlbuild("build T.WLB a.win.txt").status, 0);
    write_file("JUNK.WLB", {2, 0, 0, 0});
    struct Case {
        const char* what;
        const char* args;
        // 1 for a file that cannot be used, 2 for a wrong command line.
        int status;
        const char* err;   // the whole first line of standard error
    };
    const Case cases[] = {
        {"missing library", "list MISSING.WLB", 1, "wlbuild: MISSING.WLB: No such file or directory"},
        {"missing source", "build X.WLB missing.win.txt", 1,
         "wlbuild: missing.win.txt: No such file or directory"},
        {"not a library", "list JUNK.WLB", 1, "wlbuild: JUNK.WLB: not a window library"},
        {"a library without a window's name", "show T.WLB", 2, "wlbuild: T.WLB: name the window to show"},
    };
    for_each_case(cases, [&](const Case& c) {
        ToolRun run = wlbuild(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // Text after the first line is left out of the comparison; without a line end, find gives
        // npos and substr takes the whole text.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
    });
}

}
