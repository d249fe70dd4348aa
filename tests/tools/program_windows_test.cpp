// The program's own windows in build/MX.WLB offer what the converter uses:
// the bars find their items in the images, and the texts have their rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "mxwin.h"
#include "platform/keys.h"
#include "platform/sim/sim.h"

namespace {

struct Image {
    int column, row, width, height;   // 0-based place
    std::vector<uint8_t> cells;
    uint8_t ch(int r, int c) const { return cells[static_cast<size_t>(2 * (r * width + c))]; }
    uint8_t attr(int r, int c) const { return cells[static_cast<size_t>(2 * (r * width + c) + 1)]; }
    bool blank(int r, int from, int to) const {
        for (int c = from; c <= to; ++c)
            if (ch(r, c) != ' ') return false;
        return true;
    }
};

struct ProgramWindows : ::testing::Test {
    Sim sim;
    std::filesystem::path previous = std::filesystem::current_path();
    void SetUp() override {
        runtime_reset();
        std::filesystem::current_path(MX_BINARY_DIR);
        ASSERT_EQ(wl_open("MX"), 0) << "build/MX.WLB";
    }
    void TearDown() override { std::filesystem::current_path(previous); }

    Image load(const char* name) {
        Image image{};
        slot_free(0);
        EXPECT_EQ(win_load(name, 0), 0) << name;
        if (img_expand(0, &image.column, &image.row, &image.width, &image.height) != 0) return image;
        image.cells.assign(img_buffer, img_buffer + 2 * image.width * image.height);
        return image;
    }
};

TEST_F(ProgramWindows, AllFiveAreFramedCentredAndOnTheScreen) {
    for (const char* name : {"MX2ASC", "FNAME", "MSGBOX", "YESNO", "ERRWIN"}) {
        Image w = load(name);
        ASSERT_FALSE(w.cells.empty()) << name;
        EXPECT_LE(w.column + w.width, 80) << name;
        EXPECT_LE(w.row + w.height, 25) << name;
        EXPECT_LE(std::abs(w.column - (80 - w.column - w.width)), 1) << name << " is not centred";
        EXPECT_EQ(w.ch(0, 0), 0xC9) << name;
        EXPECT_EQ(w.ch(0, w.width - 1), 0xBB) << name;
        EXPECT_EQ(w.ch(w.height - 1, 0), 0xC8) << name;
        EXPECT_EQ(w.ch(w.height - 1, w.width - 1), 0xBC) << name;
        for (int r = 1; r < w.height - 1; ++r) {
            EXPECT_TRUE(w.ch(r, 0) == 0xBA || w.ch(r, 0) == 0xC7) << name << " row " << r;
        }
    }
}

// The main menu's bar over columns 4 to 31 of rows 6 to 9: four items,
// each told apart by its first non-blank character.
TEST_F(ProgramWindows, MainWindowHoldsFourItemsWithTheirOwnKeys) {
    Image w = load("MX2ASC");
    ASSERT_GE(w.width, 33);
    ASSERT_GE(w.height, 11);
    std::set<int> keys;
    for (int r = 6; r <= 9; ++r) {
        int first = -1;
        bool all_same = true;
        for (int c = 4; c <= 31; ++c) {
            if (first < 0 && w.ch(r, c) > 0x20) first = w.ch(r, c);
            all_same = all_same && w.ch(r, c) == w.ch(r, 4);
            EXPECT_EQ(w.attr(r, c), 0x17) << "row " << r << " column " << c;
        }
        EXPECT_FALSE(all_same) << "row " << r;
        ASSERT_GT(first, 0) << "row " << r << " holds no item";
        keys.insert(first >= 'a' && first <= 'z' ? first - 32 : first);
    }
    EXPECT_EQ(keys.size(), 4u);
}

TEST_F(ProgramWindows, TextRowsAreBlankInsideTheFrame) {
    Image fname = load("FNAME");
    ASSERT_GE(fname.width, 45);   // the 40-column field from column 3, then the frame
    EXPECT_TRUE(fname.blank(1, 3, fname.width - 2));
    EXPECT_TRUE(fname.blank(2, 3, 42));
    for (int c = 3; c <= 42; ++c) EXPECT_EQ(fname.attr(2, c), 0x07) << "field column " << c;

    Image msgbox = load("MSGBOX");
    EXPECT_GE(msgbox.width - 2, static_cast<int>(std::string("Translating instrument file ...").size()));
    EXPECT_TRUE(msgbox.blank(1, 1, msgbox.width - 2));

    Image errwin = load("ERRWIN");
    ASSERT_GE(errwin.height, 5);
    // "Nonexistent filename: " and a name of 50 characters fit inside.
    EXPECT_GE(errwin.width - 2, 22 + 50);
    EXPECT_TRUE(errwin.blank(3, 1, errwin.width - 2));

    Image yesno = load("YESNO");
    EXPECT_TRUE(yesno.blank(1, 1, yesno.width - 2));
}

// The answers' bar runs from the window's column 4 to screen column 62: a
// blank first cell, "Yes", two or more blanks, "No", blanks; column 62 lies
// inside the frame.
TEST_F(ProgramWindows, QuestionWindowAnswersFitTheBarsRange) {
    Image w = load("YESNO");
    int right = 62 - 1 - w.column;   // screen column 62, in the window
    ASSERT_LT(right, w.width - 1) << "screen column 62 is not inside the frame";
    ASSERT_GE(w.height, 5);
    std::string range;
    for (int c = 4; c <= right; ++c) range += static_cast<char>(w.ch(3, c));
    ASSERT_EQ(range[0], ' ');
    ASSERT_EQ(range.back(), ' ');
    // Split as the horizontal bar does: texts end at two blanks.
    std::vector<std::string> texts;
    std::string text;
    for (size_t i = 0; i < range.size(); ++i) {
        if (range[i] != ' ' || (i + 1 < range.size() && range[i + 1] != ' ' && !text.empty())) {
            text += range[i];
        } else if (!text.empty()) {
            texts.push_back(text);
            text.clear();
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Yes", "No"})) << "[" << range << "]";
}

// On the screen, the bars find in the windows the items the program
// expects: a typed digit picks a conversion, a typed N the no answer.
int main_item, main_end, answer_item, answer_end;
int run_bars() {
    runtime_reset();
    if (wl_open("MX") != 0) return 1;
    scr_clear();
    int main = win_open("MX2ASC", 2, 1);
    if (main < 0) return 2;
    int c = win_col(main), r = win_row(main);
    menu_select(c + 4, r + 6, c + 31, r + 9, 0, 0x17, 0x0F, 1, 0);
    main_item = menu_item();
    main_end = menu_end_key();
    int question = win_open("YESNO", 22, 1);
    if (question < 0) return 3;
    menu_select_row(win_col(question) + 4, win_row(question) + 3, 62, 0, 0x71, 0x0F, 1, 0);
    answer_item = menu_item();
    answer_end = menu_end_key();
    win_close(question, 23, 2);
    win_close(main, 23, 2);
    return 0;
}

TEST_F(ProgramWindows, BarsFindTheItemsOnTheScreen) {
    sim.type("3").key(key::enter).type("n").key(key::enter);
    ASSERT_EQ(sim.run(run_bars), 0) << sim.dump();
    EXPECT_EQ(main_item, 2);
    EXPECT_EQ(main_end, 2);
    EXPECT_EQ(answer_item, 1);
    EXPECT_EQ(answer_end, 2);
    EXPECT_TRUE(sim.script_done());
    // Both windows closed: the cleared screen is back.
    EXPECT_EQ(sim.row_text(12), std::string(80, ' '));
}

}
