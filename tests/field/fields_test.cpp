// Defining fields, templates, numeric fields, drawing and the editing loop.
#include <cstdio>

#include "tests/field/field_fixture.h"
#include "tests/support/cases.h"

namespace field_test {
namespace {

// Positions of 80h and above are compared as signed bytes: only the pictures
// that take any character take them.
TEST(FieldTemplate, PicturesAcceptAndStore) {
    struct Case {
        char picture;
        const char* typed;
        const char* stored;   // '~' where the character is refused
    };
    const Case cases[] = {
        {'9', "09aZ.-+ \xE1", "09~~~~~~~"},      {'#', "09aZ.-+ \xE1", "09~~.-+~~"},
        {'a', "09aZ.-+ \xE1", "~~aZ~~~~~"},      {'A', "09aZ.-+ \xE1", "~~AZ~~~~~"},
        {'Y', "yYnNxa1 \xE1", "YYNN~~~~~"},      {'n', "09aZ.-+ \xE1", "09aZ~~~~~"},
        {'N', "09aZ.-+ \xE1", "09AZ~~~~~"},      {'x', "09aZ.-+ \xE1", "09aZ.-+ \xE1"},
        {'X', "09aZ.-+ \xE1{", "09AZ.-+ \xE1{"}, {'!', "09aZ.-+ \xE1", "09AZ.-+ \xE1"},
        {'/', "09aZ.-+ \xE1", "~~~~~~~~~"},      {0, "09aZ.-+ \xE1", "09aZ.-+ \xE1"},   // past the template
    };
    for_each_case(
        cases, [](const Case& c) { return std::string("picture '") + c.picture + "'"; },
        [&](const Case& c) {
            std::string got;
            for (const char* p = c.typed; *p; ++p) {
                int r = fld_accept(c.picture, static_cast<uint8_t>(*p));
                got += r < 0 ? '~' : static_cast<char>(r);
            }
            EXPECT_EQ(got, c.stored);
        });
}

// Typed scripts on one form: the texts, and what the buffers receive.
struct TypeCase {
    const char* name;
    std::vector<FieldDef> fields;
    int field, position;
    std::string typed;   // as keys; '\r' is Enter, '\x1b' Escape
    std::vector<std::string> texts;
    int bells = 0;
};

const std::string blanks66(66, ' ');
const std::string x39(39, 'X');

std::string with(std::string base, int at, const std::string& text) {
    base.replace(static_cast<size_t>(at), text.size(), text);
    return base;
}

const std::vector<TypeCase> type_cases = {
    {"99/99 takes digits and refuses letters", {{"     ", "99/99"}}, 0, 0, "12a34", {"12/34"}, 1},
    {"39 X over 66 positions", {{blanks66, x39.c_str()}}, 0, 37, "abcd\r", {with(blanks66, 37, "ABcd")}},
    {"the 39 X template from the start",
     {{blanks66, x39.c_str()}},
     0,
     0,
     "song.int\r",
     {with(blanks66, 0, "SONG.INT")}},
    {"Y positions", {{"   ", "YYY"}}, 0, 0, "yxn1Y", {"YNY"}, 2},
    {"a template shorter than the field", {{"     ", "99"}}, 0, 0, "1a2b3\r", {"12b3 "}, 1},
    {"typing into the last position of the last field", {{"AB"}, {"CD"}}, 0, 0, "wxyz", {"wx", "yz"}},
    {"numeric: 7 at the first position", {{"  5.  ", "###.##"}}, 0, 0, "7\r", {"  7.00"}},
    {"numeric: digits, the point, the fraction", {{"  5.  ", "###.##"}}, 0, 0, "12.5\r", {" 12.50"}},
    {"numeric: a digit typed on the last position counts", {{"  5.  ", "###.##"}}, 0, 4, "25", {"  5.25"}},
    {"numeric: the integer part renews the fraction", {{"  5.25", "###.##"}}, 0, 2, "6\r", {"  6.00"}},
    {"numeric: a point without one in the template moves on",
     {{"   ", "###"}, {"   ", "###"}},
     0,
     0,
     "4.2\r",
     {"  4", "  2"}},
    {"numeric: a point moving on leaves the next number alone",
     {{"   ", "###"}, {"  5.25", "###.##"}},
     0,
     0,
     "4.\r",
     {"  4", "  5.25"}},
    {"numeric: a point in the last field leaves", {{"   ", "###"}}, 0, 0, "12.", {" 12"}},
    {"numeric: the sign", {{"     ", "#####"}}, 0, 0, "-1-2\r", {"  -12"}},
};

TEST_F(FieldTest, TypedCases) {
    for_each_case(type_cases, [&](const TypeCase& c) {
        SCOPED_TRACE(c.name);
        fresh();
        Form form;
        form.define(c.fields);
        for (char ch : c.typed) sim->key(key::of_char(static_cast<uint8_t>(ch)));
        int bells = sim->bells();
        fld_read(c.field, c.position);
        EXPECT_TRUE(sim->script_done());
        EXPECT_EQ(join(working_texts()), join(c.texts));
        EXPECT_EQ(join(form.buffer_texts()), join(c.texts));
        EXPECT_EQ(sim->bells() - bells, c.bells);
        EXPECT_TRUE(form.intact());
    });
}

TEST_F(FieldTest, TypingIntoTheLastPositionEndsWithKeyZero) {
    Form form;
    form.define({{"AB"}, FieldDef{"CD", nullptr, true}});
    sim->type("x");
    fld_read(1, 1);
    EXPECT_EQ(fld_last_key(), 0);
    EXPECT_EQ(probe.check_calls, 1);
    EXPECT_EQ(form.buffer_texts(), (std::vector<std::string>{"AB", "Cx"}));
}

// Numbers as fld_define leaves them.
TEST_F(FieldTest, NumericFieldsAreNormalizedWhenDefined) {
    struct Case {
        const char* templ;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"###.##", "  5.  ", "  5.00"},
        {"#####", "-42  ", "  -42"},
        {"#####", "007  ", "    7"},
        {"#####", "     ", "    0"},
        {"#####", "+1-2 ", "   12"},
        {"#.##", "0.05", "0.05"},
        {"###.##", "1.2345", "  1.24"},   // the '.' goes in over the 3 first
        {"###.##", "  -.5 ", " -0.50"},
        {"##.#", "1234", "12.4"},
        {"###", "1.9", "  1"},              // no fraction without a '.' in the template
        {"99.99", "1 .5 ", "1 .5 "},        // not numeric: '9' is not a number position
        {"###.##", "  5.  x", "  5.  x"},   // not numeric: the template is shorter than the text
        // Too long for the places before the '.': stars there, never past the field.
        {"#.##", "-   ", "*.00"},
        {"#", "-", "*"},
    };
    for_each_case(
        cases, [](const Case& c) { return std::string(c.templ) + " " + c.text; },
        [&](const Case& c) {
            fresh();
            Form form;
            form.define({{c.text, c.templ}});
            ASSERT_EQ(fld_state.count, 1);
            EXPECT_EQ(working_texts()[0], c.shown);
            EXPECT_EQ(shown(3, 2, static_cast<int>(std::strlen(c.shown))), c.shown);
            EXPECT_TRUE(form.intact());
        });
}

TEST_F(FieldTest, LongFieldScrollsHorizontally) {
    std::string text;
    for (int i = 0; i < 66; ++i) text += static_cast<char>('0' + i % 10);
    Form form;
    form.define({{text, nullptr, false, false, 40}});
    EXPECT_EQ(shown(3, 2, 40), text.substr(0, 40));
    sim->key(key::escape);
    fld_read(0, 45);
    EXPECT_EQ(shown(3, 2, 40), text.substr(6, 40));
    EXPECT_EQ(bios_cursor_column(), 2 + 39);
    EXPECT_EQ(bios_cursor_row(), 1);

    // Back to the start, and past the end: limited to position 65.
    sim->keys({key::home, key::escape});
    fld_read(0, 45);
    EXPECT_EQ(shown(3, 2, 40), text.substr(0, 40));
    EXPECT_EQ(bios_cursor_column(), 2);
    sim->key(key::escape);
    fld_read(0, 500);
    EXPECT_EQ(fld_state.cursor, 65);
    EXPECT_EQ(shown(3, 2, 40), text.substr(26, 40));
    EXPECT_EQ(bios_cursor_column(), 2 + 39);
}

TEST_F(FieldTest, TextShorterThanTheWidthMakesANarrowerField) {
    scr_put_text(scr_at(1, 2), 10, 0x70, "ZZZZZZZZZZ");
    Form form;
    form.define({{"ABC", nullptr, false, false, 10}});
    EXPECT_EQ(shown(3, 2, 10), "ABCZZZZZZZ");
    EXPECT_EQ(sim->attr(1, 2), 0x07);
    EXPECT_EQ(sim->attr(1, 5), 0x70);
}

// One field is drawn a key, and only the columns it shows.
TEST_F(FieldTest, OnlyTheCurrentFieldIsDrawn) {
    Form form;
    form.define({{std::string(20, 'a'), nullptr, false, false, 8}, {"BBBB"}});
    scr_put_text(scr_at(2, 2), 4, 0x70, "zzzz");    // over the second field
    scr_put_text(scr_at(1, 10), 4, 0x70, "yyyy");   // just right of the first
    sim->keys({key::end, key::left, key::of_char('Q'), key::escape});
    fld_read(0, 0);
    EXPECT_EQ(shown(3, 2, 12), "aaaaaaQayyyy");
    EXPECT_EQ(shown(3, 3, 4), "zzzz");
}

TEST_F(FieldTest, EscapeKeepsTheBuffersAndTheNextInputStartsFromTheEdits) {
    Form form;
    form.define({{"HELLO"}, {"WORLD"}});
    sim->type("J").key(key::down).type("C").key(key::escape);
    fld_read(0, 0);
    EXPECT_EQ(form.buffer_texts(), (std::vector<std::string>{"HELLO", "WORLD"}));
    EXPECT_EQ(working_texts(), (std::vector<std::string>{"JELLO", "WCRLD"}));
    EXPECT_EQ(shown(3, 2, 5), "JELLO");
    EXPECT_EQ(shown(3, 3, 5), "WCRLD");
    EXPECT_EQ(fld_last_key(), key::escape);

    sim->key(key::end).type("!");
    fld_read(1, 0);
    EXPECT_EQ(form.buffer_texts(), (std::vector<std::string>{"JELLO", "WCRL!"}));
    EXPECT_TRUE(form.intact());
}

// The edits of an input left with Escape stay with their field: an input
// that starts in another field does not normalize that one's number.
TEST_F(FieldTest, EditsLeftWithEscapeStayWithTheirField) {
    Form form;
    form.define({{"  5.25", "###.##"}, {"  1.00", "###.##"}});
    sim->keys({key::down, key::home}).type("3").key(key::escape);
    fld_read(0, 0);
    EXPECT_EQ(working_texts()[1], "3 1.00");
    sim->keys({key::end, key::enter, key::escape});
    fld_read(0, 0);
    EXPECT_EQ(working_texts()[0], "  5.25");

    // Starting again in the field that was edited, its number is made on leaving.
    sim->keys({key::home}).type("7").key(key::escape);
    fld_read(1, 0);
    sim->key(key::enter);
    fld_read(1, 1);
    EXPECT_EQ(form.buffer_texts()[1], "  7.00");
}

TEST_F(FieldTest, FirstFieldIsASignedByte) {
    struct Case {
        int first, expected;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {200, 2}, {-1, 2}, {127, 2}, {256, 0}, {257, 1}};
    for_each_case(
        cases, [](const Case& c) { return "first field " + std::to_string(c.first); },
        [&](const Case& c) {
            fresh();
            Form form;
            form.define({{"AA"}, {"BB"}, {"CC"}});
            sim->key(key::escape);
            fld_read(c.first, 0);
            EXPECT_EQ(fld_state.current, c.expected);
        });
}

TEST_F(FieldTest, FirstPositionOnALiteralMovesRight) {
    Form form;
    form.define({{"(12)", "(99)"}});
    sim->key(key::escape);
    fld_read(0, 0);
    EXPECT_EQ(fld_state.cursor, 1);
    EXPECT_EQ(bios_cursor_column(), 3);
}

TEST_F(FieldTest, CheckFunctionsRefuseAndAccept) {
    Form form;
    form.define({{"AB"}, FieldDef{"CD", nullptr, true}});
    probe.refusals = 1;
    sim->keys({key::enter, key::enter, key::enter});
    fld_read(0, 1);
    // The first field has none; the second refused once, then let Enter end the input.
    EXPECT_EQ(probe.check_calls, 2);
    EXPECT_EQ(probe.keys_at_check, (std::vector<uint16_t>{key::enter, key::enter}));
    EXPECT_EQ(fld_last_key(), key::enter);
    EXPECT_TRUE(sim->script_done());

    // A key of no operation of its own is the check function's to judge.
    sim->keys({key::f5, key::alt('q')});
    probe.refusals = 1;
    fld_read(1, 0);
    EXPECT_EQ(probe.keys_at_check, (std::vector<uint16_t>{key::enter, key::enter, key::f5, key::alt('q')}));
    EXPECT_EQ(fld_last_key(), key::alt('q'));
}

// The file-name prompt's check completes and upper-cases the name in the
// working text; that is what the buffer receives.
TEST_F(FieldTest, CheckFunctionMayChangeTheText) {
    Form form;
    form.define({FieldDef{"        ", nullptr, true}});
    probe.on_check = [](char* text, int) {
        for (int i = 0; i < 8 && text[i] != ' '; ++i)
            if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
        std::memcpy(text + 4, ".INT", 4);
    };
    sim->type("song").key(key::enter);
    fld_read(0, 0);
    EXPECT_EQ(form.buffer_texts()[0], "SONG.INT");
    EXPECT_EQ(probe.checked, (std::vector<std::string>{"song    "}));
    EXPECT_TRUE(form.intact());
}

TEST_F(FieldTest, F1CallsThePickFunction) {
    Form form;
    form.define({{"AAAA"}, FieldDef{"OLD NAME", nullptr, false, true}});
    probe.pick_text = "NEW";
    sim->keys({key::down, key::f1, key::escape});
    fld_read(0, 2);
    EXPECT_EQ(probe.pick_calls, 1);
    EXPECT_EQ(probe.pick_field, 1);
    EXPECT_EQ(working_texts()[1], "NEW NAME");
    EXPECT_EQ(shown(3, 3, 8), "NEW NAME");   // drawn again with what the function left
}

TEST_F(FieldTest, PickAndCheckFunctionsCannotStartAnotherForm) {
    static Guarded extra("EXTRA");
    Form form;
    form.define({FieldDef{"ABCD", nullptr, true, true}});
    probe.on_pick = [](char*, int) {
        fld_define(1, 10, extra.buffer(), 5, 0x07, nullptr, nullptr, nullptr);
        fld_read(0, 0);   // returns at once
    };
    probe.on_check = probe.on_pick;
    sim->keys({key::f1, key::enter});
    fld_read(0, 0);
    EXPECT_EQ(fld_state.count, 1);
    EXPECT_EQ(probe.pick_calls, 1);
    EXPECT_EQ(probe.check_calls, 1);
    EXPECT_TRUE(sim->script_done());
}

TEST_F(FieldTest, InsertModeShowsTheBlockCursorAndLastsToTheNextInput) {
    const uint16_t normal = 0x0607, block = 0x000D;
    Form form;
    form.define({FieldDef{"ABCD", nullptr, false, true}});
    sim->keys({key::f1, key::insert, key::f1, key::escape});
    fld_read(0, 0);
    EXPECT_EQ(probe.shapes, (std::vector<uint16_t>{normal, block}));
    EXPECT_EQ(bios_cursor_shape(), normal);   // the normal cursor after the input

    // Still inserting at the next input, and the next form.
    sim->keys({key::f1, key::ctrl('v'), key::f1, key::ctrl('v'), key::escape});
    fld_read(0, 0);
    EXPECT_EQ(probe.shapes, (std::vector<uint16_t>{
                                normal,
                                block,
                                block,
                                normal,
                            }));
    Form next;
    next.define({FieldDef{"WXYZ", nullptr, false, true}});
    sim->keys({key::f1, key::of_char('a'), key::escape});
    fld_read(0, 0);
    EXPECT_EQ(probe.shapes.back(), block);
    EXPECT_EQ(working_texts()[0], "aWXY");
}

TEST_F(FieldTest, InsertModeOnMonochromeShowsItsShapes) {
    fresh({PcAdapter::monochrome, false, 0});
    Form form;
    form.define({FieldDef{"ABCD", nullptr, false, true}});
    sim->keys({key::f1, key::insert, key::f1, key::escape});
    fld_read(0, 0);
    EXPECT_EQ(probe.shapes, (std::vector<uint16_t>{0x0C0D, 0x000D}));
    EXPECT_EQ(bios_cursor_shape(), 0x0C0D);
}

TEST_F(FieldTest, AFormHoldsAtMost128Fields) {
    std::vector<std::unique_ptr<Guarded>> buffers;
    for (int i = 0; i < 129; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "F%03d", i);
        buffers.push_back(std::make_unique<Guarded>(text));
        fld_define(1 + (i % 16) * 5, 1 + i / 16, buffers.back()->buffer(), 4, 0x07, nullptr, nullptr,
                   nullptr);
    }
    EXPECT_EQ(fld_state.count, 128);
    // The last field is number 127; the refused one stays out of the input.
    sim->keys({key::end, key::of_char('!')});
    fld_read(-1, 0);
    EXPECT_EQ(buffers[127]->text(), "F12!");
    EXPECT_EQ(buffers[128]->text(), "F128");
    EXPECT_TRUE(buffers[128]->intact());
}

TEST_F(FieldTest, EmptyTextsAndFailedAllocationsDefineNothing) {
    Form form;
    form.define({{""}, {"AB"}});
    EXPECT_EQ(fld_state.count, 1);
    fld_heap_take = [](size_t) -> void* { return nullptr; };
    form.define({{"CD"}});
    EXPECT_EQ(fld_state.count, 1);
    EXPECT_NE(sim->ch(3, 2), 'C');   // not drawn either
}

TEST_F(FieldTest, NoFieldsNoInput) {
    sim->key(key::enter);
    fld_read(0, 0);
    EXPECT_FALSE(sim->script_done());
}

TEST_F(FieldTest, TheNextDefineAfterAnInputStartsANewForm) {
    Form form;
    form.define({{"AB"}, {"CD"}});
    sim->keys({key::enter, key::enter});
    fld_read(0, 0);
    EXPECT_EQ(fld_state.count, 2);
    Form next;
    next.define({{"EFG"}});
    EXPECT_EQ(fld_state.count, 1);
    EXPECT_EQ(working_texts()[0], "EFG");
    sim->keys({key::of_char('x'), key::down});
    fld_read(0, 0);
    EXPECT_EQ(next.buffer_texts()[0], "xFG");
    EXPECT_EQ(form.buffer_texts(), (std::vector<std::string>{"AB", "CD"}));
}

// Every key that writes, at every place, in both modes: nothing lands
// outside a field's positions.
TEST_F(FieldTest, NothingIsWrittenPastAField) {
    Form form;
    form.define({{"AB CD/EF", "xxxxx/xx"}, {"12/34", "99/99"}, {"  1.50", "###.##"}, {"Z"}});
    for (int field = 0; field < 4; ++field) {
        for (int round = 0; round < 2; ++round) {
            sim->keys({key::insert, key::end});
            for (int i = 0; i < 6; ++i) sim->type("9-.x");
            sim->keys({key::ctrl('t'), key::ctrl('y'), key::backspace, key::del, key::ctrl('a'),
                       key::ctrl('f'), key::end, key::ctrl_left, key::ctrl('t'), key::up, key::end});
            sim->type("77777777").keys({key::escape});
            // Inputs that end early leave the rest of the script to the next one.
            while (!sim->script_done()) fld_read(field, 0);
        }
    }
    EXPECT_TRUE(form.intact());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fld_state.fields[i].text[fld_state.fields[i].length], 0) << i;
}

// Pointer motion is read at 16 mickeys a cell across and 32 down; the
// buttons are Enter, Escape and F1.
TEST_F(FieldTest, TheMouseDrivesTheCursor) {
    mouse_init();
    Form form;
    form.define({FieldDef{"ABCD", nullptr, false, true}, {"EFGH"}});
    sim->mouse_move(8, 0).mouse_move(8, 0);     // half a cell, then the other half: right
    sim->mouse_move(0, 16).mouse_move(0, 16);   // down
    sim->mouse_buttons(1).mouse_buttons(0);     // left: Enter, the input ends
    fld_read(0, 0);
    EXPECT_TRUE(sim->script_done());
    EXPECT_EQ(fld_state.current, 1);
    EXPECT_EQ(fld_state.cursor, 0);
    EXPECT_EQ(fld_last_key() & 0xFF, 13);

    sim->mouse_buttons(4).mouse_buttons(0).mouse_buttons(2).mouse_buttons(0);   // middle: F1; right: Escape
    fld_read(0, 0);
    EXPECT_EQ(probe.pick_calls, 1);
    EXPECT_EQ(fld_last_key() & 0xFF, 27);
}

}   // namespace
}   // namespace field_test
