// The editing keys: each case is a form, a key script, and the texts and
// cursor it leaves.
#include "tests/field/field_fixture.h"
#include "tests/support/cases.h"

namespace field_test {
namespace {

// The value picks three expectations in KeyCases: whether an Escape is appended to the script,
// whether the buffers must equal the row's texts or their contents from before the call, and which
// key fld_last_key() must report.
enum class Ending {
    goes_on,   // the keys leave the input running; Escape is added to end it
    leaves,    // the keys end it; the buffers receive the working texts
    cancels,   // the keys end it with Escape; the buffers stay as they were
};

// Rows fill this by position, so the order of the members is part of the table's format, and a new
// member belongs at the end with a default. A row may stop after at_position; one that expects
// bells must also spell out the two counts before it, as in 0, -1, 5.
struct KeyCase {
    const char* name;
    // A plain {"AB"} is a field with only a text; a second string is its template. Fields are
    // numbered from 0 in this order, and field and at_field index into it.
    std::vector<FieldDef> fields;
    int field, position;   // where fld_read starts
    // Must hold at least one key, because the test calls keys.back() to work out the expected last
    // key. Leave out the Escape for a goes_on row, since the test sends that one itself.
    std::vector<uint16_t> keys;
    Ending ending;
    // One text for each field, in form order, with trailing blanks written out: Backspace at 2 in
    // "ABC" gives "AC ", still three characters. Untouched fields are listed too, so that a key
    // that spills into a neighbour is caught.
    std::vector<std::string> texts;   // working texts afterwards
    // These are checked even when the input has ended. Enter, Right, typing and Ctrl+F that leave
    // from the last field end with the cursor at 0, while Down in the last field and Up in the
    // first leave it where it was.
    int at_field, at_position;        // current field and cursor afterwards
    // How many times the check function says no before it agrees. With 1 and two Enters, the first
    // Enter is refused and the second leaves, which makes two check calls.
    int refusals = 0;
    // Zero is a real expectation here, as in the Escape row, so "not looked at" needs a negative
    // value. The Escape added to goes_on rows does not raise the count: one refused Tab followed
    // by it still expects 1.
    int check_calls = -1;   // -1: not looked at
    // Rings during this one fld_read. Five keys without an operation in a field without a check
    // function give 5, whereas F1 without a pick function gives 0.
    int bells = 0;
};

// Builds a field whose check function is asked, for rows that count calls or refusals. Without a
// template argument the field gets a null one, the same as a row that writes only the text.
const FieldDef checked(std::string text, const char* templ = nullptr) {
    FieldDef s{std::move(text), templ};
    s.check = true;
    return s;
}

// Both blank texts must stay above key_cases: objects at namespace scope in one source file are
// initialised in the order of their definition, and the table copies these strings while it is
// being built.
const std::string blanks66(66, ' ');
// Ten positions, so the last is 9. Down from position 30 of the 66 blanks can't keep 30 here and
// is limited to 9.
const std::string blanks10(10, ' ');

// Literals in a template split a text into segments, and deleting or inserting shifts characters
// only inside one. In "12/34", Del at 0 gives "2 /34": the 2 moves left, a blank fills position 1,
// and the slash and 34 stay. Inserting 9 at 0 gives "91/34", the 2 dropping off at the slash.
// Ctrl+T at 0 of "AB CD/EF" removes "AB " and pads before the slash, giving "CD   /EF". Ctrl+Y
// clears across segments but keeps the literal, so from 1 it leaves "1 /  ".
const std::vector<KeyCase> key_cases = {
    // Ending the input.
    {"Left at 0 of the first field", {checked("AB")}, 0, 0, {key::left}, Ending::leaves, {"AB"}, 0, 0, 0, 1},
    {"Ctrl+S at 0 of the first field",
     {checked("AB")},
     0,
     0,
     {key::ctrl('s')},
     Ending::leaves,
     {"AB"},
     0,
     0,
     0,
     1},
    {"Up in the first field",
     {checked("AB"), {"CD"}},
     0,
     1,
     {key::up},
     Ending::leaves,
     {"AB", "CD"},
     0,
     1,
     0,
     1},
    {"Down in the last field",
     {{"AB"}, checked("CD")},
     1,
     1,
     {key::down},
     Ending::leaves,
     {"AB", "CD"},
     1,
     1,
     0,
     1},
    {"Enter in the last field",
     {{"AB"}, checked("CD")},
     1,
     1,
     {key::enter},
     Ending::leaves,
     {"AB", "CD"},
     1,
     0,
     0,
     1},
    {"Right on the last position of the last field",
     {checked("AB")},
     0,
     1,
     {key::right},
     Ending::leaves,
     {"AB"},
     0,
     0,
     0,
     1},
    {"Typing on the last position of the last field",
     {checked("AB")},
     0,
     1,
     {key::of_char('x')},
     Ending::leaves,
     {"Ax"},
     0,
     0,
     0,
     1},
    {"Escape does not ask", {checked("AB")}, 0, 0, {key::escape}, Ending::cancels, {"AB"}, 0, 0, 0, 0},
    {"A refusal keeps the user in the field until asked again",
     {checked("AB")},
     0,
     1,
     {key::enter, key::enter},
     Ending::leaves,
     {"AB"},
     0,
     0,
     1,
     2},
    {"Enter refused goes to position 0 of the same field",
     {checked("ABCD"), {"EF"}},
     0,
     2,
     {key::enter},
     Ending::goes_on,
     {"ABCD", "EF"},
     0,
     0,
     1,
     1},
    {"Down refused stays",
     {checked("ABCD"), {"EF"}},
     0,
     2,
     {key::down},
     Ending::goes_on,
     {"ABCD", "EF"},
     0,
     2,
     1,
     1},
    {"Ctrl+C, Ctrl+Q, Ctrl+R, Ctrl+W, PgUp, PgDn, Ctrl+End leave once agreed",
     {checked("AB")},
     0,
     0,
     {key::ctrl('c'), key::ctrl('q'), key::ctrl('r'), key::ctrl('w'), key::page_up, key::page_down,
      key::ctrl_end},
     Ending::leaves,
     {"AB"},
     0,
     0,
     6,
     7},

    // Moving between fields.
    {"Right from the last position to 0 of the next field",
     {{"AB"}, {"CD"}},
     0,
     1,
     {key::right},
     Ending::goes_on,
     {"AB", "CD"},
     1,
     0},
    {"Ctrl+D, Ctrl+L like Right",
     {{"AB"}, {"CD"}},
     0,
     0,
     {key::ctrl('d'), key::ctrl('l')},
     Ending::goes_on,
     {"AB", "CD"},
     1,
     0},
    {"Left at 0 to the last position of the previous field",
     {{"AB"}, {"CDE"}},
     1,
     0,
     {key::left},
     Ending::goes_on,
     {"AB", "CDE"},
     0,
     1},
    {"Left into a field that ends on a literal",
     {{"12/", "99/"}, {"CDE"}},
     1,
     0,
     {key::left},
     Ending::goes_on,
     {"12/", "CDE"},
     0,
     1},
    {"Left into a numeric field leaves its number alone",
     {{"  5.25", "###.##"}, {"AB"}},
     1,
     0,
     {key::of_char('x'), key::left, key::left, key::enter, key::enter},
     Ending::leaves,
     {"  5.25", "xB"},
     1,
     0},
    {"Down from 30 of 66 into 10 lands on 9",
     {{blanks66}, {blanks10}},
     0,
     30,
     {key::down},
     Ending::goes_on,
     {blanks66, blanks10},
     1,
     9},
    {"Ctrl+X and Ctrl+J like Down",
     {{"AB"}, {"CD"}, {"EF"}},
     0,
     1,
     {key::ctrl('x'), key::ctrl_enter},
     Ending::goes_on,
     {"AB", "CD", "EF"},
     2,
     1},
    {"Up keeps the position until the field is drawn",
     {{"ABC"}, {blanks66}},
     1,
     30,
     {key::up},
     Ending::goes_on,
     {"ABC", blanks66},
     0,
     2},
    {"Ctrl+E and Ctrl+K like Up",
     {{"AB"}, {"CD"}, {"EF"}},
     2,
     1,
     {key::ctrl('e'), key::ctrl('k')},
     Ending::goes_on,
     {"AB", "CD", "EF"},
     0,
     1},
    {"Enter goes to 0 of the next field",
     {{"ABCD"}, {"EFGH"}},
     0,
     2,
     {key::enter},
     Ending::goes_on,
     {"ABCD", "EFGH"},
     1,
     0},
    {"The cursor skips the slash",
     {{"12/34", "99/99"}},
     0,
     1,
     {key::right},
     Ending::goes_on,
     {"12/34"},
     0,
     3},
    {"Left skips the slash", {{"12/34", "99/99"}}, 0, 3, {key::left}, Ending::goes_on, {"12/34"}, 0, 1},
    {"Home, then off a literal at 0", {{"(12)", "(99)"}}, 0, 2, {key::home}, Ending::goes_on, {"(12)"}, 0, 1},
    {"Left onto a literal at 0 is Left at 0",
     {checked("(12)", "(99)")},
     0,
     1,
     {key::left},
     Ending::leaves,
     {"(12)"},
     0,
     1,
     0,
     1},
    {"Left onto a literal at 0, refused, stays",
     {checked("(12)", "(99)")},
     0,
     1,
     {key::left},
     Ending::goes_on,
     {"(12)"},
     0,
     1,
     1,
     1},

    // End.
    {"End after AB", {{"AB    "}}, 0, 0, {key::end}, Ending::goes_on, {"AB    "}, 0, 2},
    {"End in a full text", {{"ABCDEF"}}, 0, 0, {key::end}, Ending::goes_on, {"ABCDEF"}, 0, 5},
    {"End in blanks", {{"      "}}, 0, 4, {key::end}, Ending::goes_on, {"      "}, 0, 0},

    // Deleting.
    {"Del stops at the slash", {{"12/34", "99/99"}}, 0, 0, {key::del}, Ending::goes_on, {"2 /34"}, 0, 0},
    {"Ctrl+G like Del", {{"ABCD"}}, 0, 1, {key::ctrl('g')}, Ending::goes_on, {"ACD "}, 0, 1},
    {"Backspace", {{"ABC"}}, 0, 2, {key::backspace}, Ending::goes_on, {"AC "}, 0, 1},
    {"Backspace at 0, refused, deletes there",
     {checked("ABC")},
     0,
     0,
     {key::backspace},
     Ending::goes_on,
     {"BC "},
     0,
     0,
     1,
     1},
    {"Backspace at 0 of the first field leaves",
     {checked("ABC")},
     0,
     0,
     {key::backspace},
     Ending::leaves,
     {"ABC"},
     0,
     0,
     0,
     1},
    {"Backspace at 0 of the second field",
     {{"ABC"}, {"DE"}},
     1,
     0,
     {key::backspace},
     Ending::goes_on,
     {"AB ", "DE"},
     0,
     2},
    {"Ctrl+T on the first letter",
     {{"ONE TWO THREE"}},
     0,
     0,
     {key::ctrl('t')},
     Ending::goes_on,
     {"TWO THREE    "},
     0,
     0},
    {"Ctrl+T on the blank after ONE",
     {{"ONE TWO THREE"}},
     0,
     3,
     {key::ctrl('t')},
     Ending::goes_on,
     {"ONETWO THREE "},
     0,
     3},
    {"Ctrl+T on blanks up to the end",
     {{"ONE      "}},
     0,
     3,
     {key::ctrl('t')},
     Ending::goes_on,
     {"ONE      "},
     0,
     3},
    {"Ctrl+T within a segment",
     {{"AB CD/EF", "xxxxx/xx"}},
     0,
     0,
     {key::ctrl('t')},
     Ending::goes_on,
     {"CD   /EF"},
     0,
     0},
    {"Ctrl+Y at 3", {{"ABCDEFG"}}, 0, 3, {key::ctrl('y')}, Ending::goes_on, {"ABC    "}, 0, 3},
    {"Ctrl+Y puts literals back",
     {{"12/34", "99/99"}},
     0,
     1,
     {key::ctrl('y')},
     Ending::goes_on,
     {"1 /  "},
     0,
     1},

    // Words.
    {"Ctrl+A from the middle of a word",
     {{"ONE TWO"}},
     0,
     6,
     {key::ctrl('a')},
     Ending::goes_on,
     {"ONE TWO"},
     0,
     4},
    {"Ctrl+A from the first letter of a word",
     {{"ONE TWO"}},
     0,
     4,
     {key::ctrl('a')},
     Ending::goes_on,
     {"ONE TWO"},
     0,
     0},
    {"Ctrl+Left over several blanks",
     {{"ONE   TWO"}},
     0,
     6,
     {key::ctrl_left},
     Ending::goes_on,
     {"ONE   TWO"},
     0,
     0},
    {"Ctrl+A from 0 of the first field asks and stays",
     {checked("ONE TWO")},
     0,
     0,
     {key::ctrl('a')},
     Ending::goes_on,
     {"ONE TWO"},
     0,
     0,
     0,
     1},
    {"Ctrl+A from 0 into a field ending in a word",
     {{"AB CD"}, {"XY"}},
     1,
     0,
     {key::ctrl('a')},
     Ending::goes_on,
     {"AB CD", "XY"},
     0,
     3},
    {"Ctrl+A from 0 into a field ending in blanks",
     {{"AB   "}, {"XY"}},
     1,
     0,
     {key::ctrl('a')},
     Ending::goes_on,
     {"AB   ", "XY"},
     0,
     0},
    {"Ctrl+A from 0, refused",
     {{"AB CD"}, checked("XY")},
     1,
     0,
     {key::ctrl('a')},
     Ending::goes_on,
     {"AB CD", "XY"},
     1,
     0,
     1,
     1},
    {"Ctrl+F to the next word", {{"ONE TWO"}}, 0, 0, {key::ctrl('f')}, Ending::goes_on, {"ONE TWO"}, 0, 4},
    {"Ctrl+Right over several blanks",
     {{"ONE   TWO"}},
     0,
     1,
     {key::ctrl_right},
     Ending::goes_on,
     {"ONE   TWO"},
     0,
     6},
    {"Ctrl+F from a blank", {{"ONE   TWO"}}, 0, 4, {key::ctrl('f')}, Ending::goes_on, {"ONE   TWO"}, 0, 6},
    {"Ctrl+F from the last word into the next field",
     {{"ONE TWO  "}, {"XYZ"}},
     0,
     5,
     {key::ctrl('f')},
     Ending::goes_on,
     {"ONE TWO  ", "XYZ"},
     1,
     0},
    {"Ctrl+F does not look into the next field",
     {{"ONE"}, {"  XYZ"}},
     0,
     0,
     {key::ctrl('f')},
     Ending::goes_on,
     {"ONE", "  XYZ"},
     1,
     0},
    {"Ctrl+F from the last word of the last field leaves",
     {checked("ONE TWO  ")},
     0,
     5,
     {key::ctrl('f')},
     Ending::leaves,
     {"ONE TWO  "},
     0,
     0,
     0,
     1},
    {"Ctrl+F refused goes to 0 of the same field",
     {checked("ONE TWO  ")},
     0,
     5,
     {key::ctrl('f')},
     Ending::goes_on,
     {"ONE TWO  "},
     0,
     0,
     1,
     1},

    // Keys of no operation of their own.
    {"Tab with a check function", {checked("AB")}, 0, 0, {key::tab}, Ending::leaves, {"AB"}, 0, 0, 0, 1},
    {"F2 with a check function", {checked("AB")}, 0, 0, {key::f2}, Ending::leaves, {"AB"}, 0, 0, 0, 1},
    {"Alt+X with a check function",
     {checked("AB")},
     0,
     0,
     {key::alt('x')},
     Ending::leaves,
     {"AB"},
     0,
     0,
     0,
     1},
    {"Tab, F2, Alt+X, Ctrl+B, Ctrl+Home without one ring",
     {{"AB"}},
     0,
     1,
     {key::tab, key::f2, key::alt('x'), key::ctrl('b'), key::ctrl_home},
     Ending::goes_on,
     {"AB"},
     0,
     1,
     0,
     -1,
     5},
    {"Tab refused stays", {checked("AB")}, 0, 1, {key::tab}, Ending::goes_on, {"AB"}, 0, 1, 1, 1},
    {"F1 without a pick function", {{"AB"}}, 0, 1, {key::f1}, Ending::goes_on, {"AB"}, 0, 1, 0, -1, 0},

    // Typing.
    {"Overwrite", {{"ABCDE"}}, 0, 1, {key::of_char('x')}, Ending::goes_on, {"AxCDE"}, 0, 2},
    {"Insert moves the rest of the field right",
     {{"ABCDE"}},
     0,
     1,
     {key::insert, key::of_char('x')},
     Ending::goes_on,
     {"AxBCD"},
     0,
     2},
    {"Insert moves only the segment",
     {{"12/34", "99/99"}},
     0,
     0,
     {key::ctrl('v'), key::of_char('9')},
     Ending::goes_on,
     {"91/34"},
     0,
     1},
    {"Insert toggled twice overwrites",
     {{"ABCDE"}},
     0,
     1,
     {key::insert, key::ctrl('v'), key::of_char('x')},
     Ending::goes_on,
     {"AxCDE"},
     0,
     2},
    {"A typed character onto the slash skips it",
     {{"12/34", "99/99"}},
     0,
     1,
     {key::of_char('7')},
     Ending::goes_on,
     {"17/34"},
     0,
     3},
    {"A letter on a digit position rings",
     {{"12/34", "99/99"}},
     0,
     0,
     {key::of_char('a')},
     Ending::goes_on,
     {"12/34"},
     0,
     0,
     0,
     -1,
     1},
    {"Typing on the last position goes to the next field",
     {{"AB"}, {"CD"}},
     0,
     1,
     {key::of_char('x')},
     Ending::goes_on,
     {"Ax", "CD"},
     1,
     0},
    {"Typing on the last position, refused, stays",
     {checked("AB"), {"CD"}},
     0,
     1,
     {key::of_char('x')},
     Ending::goes_on,
     {"Ax", "CD"},
     0,
     1,
     1,
     1},
};

// Runs each row as a complete fld_read call: the form is defined and the keys queued first, then
// the call consumes them, and afterwards the working texts, the cursor, the buffers and the
// counters are compared with the row.
TEST_F(FieldTest, KeyCases) {
    for_each_case(key_cases, [&](const KeyCase& c) {
        // All rows share the same assertion lines, so a failure is told apart only by the name
        // that this adds to its message.
        SCOPED_TRACE(c.name);
        // The rows run in a loop inside one test and so share one fixture object; each has to
        // start from a fresh state before its own refusals, form and keys are set.
        fresh();
        probe.refusals = c.refusals;
        Form form;
        form.define(c.fields);
        // Copied before fld_read runs, as the reference for rows whose buffers must not change.
        std::vector<std::string> before = form.buffer_texts();
        // The whole script is queued in advance because fld_read returns only when a key ends the
        // input.
        for (uint16_t k : c.keys) sim->key(k);
        // A goes_on row has no key of its own that ends the input. Escape is a good end because it
        // asks no check function and leaves the working texts and the cursor as the last key left
        // them, ready to be compared.
        if (c.ending == Ending::goes_on) sim->key(key::escape);
        // Only the difference from this count is compared, so rings from before the call don't
        // matter.
        int bells = sim->bells();
        fld_read(c.field, c.position);

        // Catches a key that ends the input too early: in a goes_on row the appended Escape would
        // then remain unread, even if texts and cursor happened to match.
        EXPECT_TRUE(sim->script_done()) << "the input ended before the script did";
        EXPECT_EQ(join(working_texts()), join(c.texts));
        EXPECT_EQ(fld_state.current, c.at_field);
        EXPECT_EQ(fld_state.cursor, c.at_position);
        // Working texts and buffers are separate. In the Overwrite row the working text becomes
        // "AxCDE", but the Escape that follows means the buffer must still hold "ABCDE"; only a
        // leaves row expects the edited texts there.
        EXPECT_EQ(join(form.buffer_texts()), join(c.ending == Ending::leaves ? c.texts : before));
        EXPECT_TRUE(form.intact());
        // Rows that keep the default of -1 skip this comparison.
        if (c.check_calls >= 0) {
            EXPECT_EQ(probe.check_calls, c.check_calls);
        }
        EXPECT_EQ(sim->bells() - bells, c.bells);
        // The low byte is the character, and from 20h up the key counts as typed; control keys and
        // keys with character 0 fall below that.
        bool typed = (c.keys.back() & 0xFF) >= 0x20;
        // A goes_on row ends on the appended Escape. Otherwise the row's last key ended the input
        // and is reported as it is, except that a typed character gives 0, as when x on the last
        // position of the last field leaves. For a cancels row the last key is the Escape itself.
        uint16_t last = c.ending == Ending::goes_on ? key::escape : typed ? 0 : c.keys.back();
        EXPECT_EQ(fld_last_key(), last);
    });
}

}   // namespace
}   // namespace field_test

namespace field_test {
namespace {

// The character byte decides first; the scan code only with character 0.
TEST(FieldKeyTable, KeysFindTheirOperations) {
    struct Case {
        // Scan code in the high byte, character in the low byte. 0x3B00 has character 0, so scan
        // code 3B selects fld_pick; 0x3B01 has character 1 and is fld_word_left whatever its scan
        // code.
        uint16_t key;
        // An unassigned key has fld_other_key here, not null. Null is the answer for typed
        // characters, so 0x537F is typed although scan code 53 with character 0 deletes.
        fld_operation op;
    };
    // Several rows sit at the edges of the assigned codes: 0x3A00 lies just below 0x3B00, 0x5400
    // just above 0x5300, and 0x7200 and 0x7600 enclose 0x7300 to 0x7500. 0x001F is the last
    // character below the typed ones.
    const Case cases[] = {
        {0x1E01, fld_word_left},    {0x0001, fld_word_left},   {0x3B01, fld_word_left},
        {0x1F13, fld_left},         {0x0F09, fld_other_key},   {0x1C0A, fld_next_field},
        {0x1C0D, fld_enter},        {0x011B, fld_cancel},      {0x001F, fld_other_key},
        {0x3B00, fld_pick},         {0x3A00, fld_other_key},   {0x4400, fld_other_key},
        {0x4700, fld_home},         {0x4800, fld_prev_field},  {0x4900, fld_leave},
        {0x4B00, fld_left},         {0x4D00, fld_right},       {0x4F00, fld_end},
        {0x5000, fld_next_field},   {0x5100, fld_leave},       {0x5200, fld_insert_toggle},
        {0x5300, fld_delete_char},  {0x5400, fld_other_key},   {0x7200, fld_other_key},
        {0x7300, fld_word_left},    {0x7400, fld_word_right},  {0x7500, fld_leave},
        {0x7600, fld_other_key},    {0x2D00, fld_other_key},   {0x0000, fld_other_key},
        {0x1619, fld_clear_to_end}, {0x1414, fld_delete_word}, {0x2F16, fld_insert_toggle},
        {0x0E08, fld_backspace},    {0x2207, fld_delete_char}, {0x1117, fld_leave},
    };
    // The rows have no names, so the key in hex serves as the label.
    for_each_case(
        cases, [](const Case& c) { return hex_label(c.key); },
        [&](const Case& c) { EXPECT_EQ(fld_key_operation(c.key), c.op); });
    // Characters from 20h up are typed.
    for (uint16_t k : {0x3920, 0x1E61, 0x0080, 0x00E0, 0x00FF, 0x537F})
        EXPECT_EQ(fld_key_operation(k), nullptr) << std::hex << k;
}

}   // namespace
}   // namespace field_test

namespace field_test {
namespace {

// A field whose last position is a literal: every move that limits the
// cursor to the last position leaves it on the last input position before
// the literals, so it never rests on one and the loop never moves it on.
TEST_F(FieldTest, LastPositionIsNeverALiteral) {
    // Each row tests field 1, which gets templ and text; the fields around it are long plain ones
    // to arrive from or move on to.
    struct Case {
        const char* templ;
        const char* text;
        // Must be false for a row that starts or ends in field 2, since that field exists only
        // then.
        bool last;   // the field is the form's last; else a long field follows
        // The cursor may lie beyond the end of the field: 10 in the five positions of "(123)" must
        // come out as 3.
        int field, cursor;
        uint16_t key;   // 0: none, fld_read's first position alone
        int at_field, at_cursor;
        uint16_t last_key;   // Escape: the input went on
    };
    // In "(999)" the digits are at 1 to 3 and the closing parenthesis at 4. Down from position 6
    // is limited to 4, which is a literal, so the cursor has to step back to 3. "A9--" ends in two
    // literals and needs two steps, from 3 to 1.
    const Case cases[] = {
        {"(999)", "(123)", false, 1, 0, key::end, 1, 3, key::escape},
        {"(999)", "(123)", true, 1, 0, key::end, 1, 3, key::escape},
        {"(999)", "(12 )", true, 1, 0, key::end, 1, 3, key::escape},
        {"A9--", "X1--", true, 1, 0, key::end, 1, 1, key::escape},
        {"(999)", "(123)", false, 0, 6, key::down, 1, 3, key::escape},
        {"(999)", "(123)", true, 0, 6, key::down, 1, 3, key::escape},
        {"(999)", "(123)", true, 0, 6, key::ctrl('x'), 1, 3, key::escape},
        {"(999)", "(123)", false, 2, 6, key::up, 1, 3, key::escape},
        {"(999)", "(123)", false, 2, 6, key::ctrl('e'), 1, 3, key::escape},
        {"(999)", "(123)", true, 1, 10, 0, 1, 3, key::escape},
        // Moving right off the last digit still goes on past the literal.
        {"(999)", "(123)", false, 1, 3, key::right, 2, 0, key::escape},
    };
    // Builds a label from the row's own values, such as "(999) (123) from 1:10 key 0"; the key
    // appears in decimal.
    auto label = [](const Case& c) {
        return std::string(c.templ) + " " + c.text + " from " + std::to_string(c.field) + ":" +
               std::to_string(c.cursor) + " key " + std::to_string(c.key);
    };
    for_each_case(cases, label, [&](const Case& c) {
        fresh();
        Form form;
        // Field 0 has eight positions so that a start at 6 is valid there but too far right for
        // the shorter field under test.
        std::vector<FieldDef> fields = {{"ABCDEFGH"}, {c.text, c.templ}};
        if (!c.last) fields.push_back({"ABCDEFGH"});
        form.define(fields);
        // With key 0 only the Escape is sent, so the cursor that is checked is the one fld_read
        // itself placed from its arguments.
        if (c.key != 0) sim->key(c.key);
        sim->key(key::escape);
        fld_read(c.field, c.cursor);
        EXPECT_EQ(fld_state.current, c.at_field);
        EXPECT_EQ(fld_state.cursor, c.at_cursor);
        // Every row expects Escape: had the tested key ended the input, for instance by running
        // off the end of the last field, that key would be reported instead.
        EXPECT_EQ(fld_last_key(), c.last_key);
        // The fields begin at column 2, so cursor 3 must show at column 5. This is checked apart
        // from fld_state because the screen's cursor could be left on the literal while the state
        // is right.
        EXPECT_EQ(bios_cursor_column(), 2 + c.at_cursor) << "the screen's cursor";
    });
}

}   // namespace
}   // namespace field_test
