// The terminal host's input decoder, fed bytes as a terminal sends them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/term/term_keys.h"
#include "tests/support/cases.h"

namespace {
// A step of a case: bytes as one read, or the escape time running out.
const std::string timeout_step = "<timeout>";

// Turns an event into one line of text, so that whole sequences can be compared and a failure
// shows them readably. The button state is part of each mouse line, which lets the tests see what
// the decoder believes is held.
std::string spell(const TermEvent& event) {
    char text[48];
    switch (event.kind) {
        case TermEvent::Kind::key: std::snprintf(text, sizeof text, "key %04X", event.code); break;
        case TermEvent::Kind::refused: return "refused";
        case TermEvent::Kind::mouse:
            std::snprintf(text, sizeof text, "mouse %d,%d %u", event.column, event.row, event.buttons);
            // The wheel is added to the position and buttons and does not replace them, since a
            // wheel step can come while a button is down. A negative step is up.
            if (event.wheel) return text + std::string(event.wheel < 0 ? " wheel up" : " wheel down");
            break;
        case TermEvent::Kind::focus_in: return "focus-in";
        case TermEvent::Kind::focus_out: return "focus-out";
    }
    // Reached by keys and by mouse reports without a wheel step; the other kinds have returned
    // already, leaving the buffer unfilled.
    return text;
}

// Must give the same text as spell does for a key event, because the expected lists are built with
// this and compared with the output of spell.
std::string key_text(uint16_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "key %04X", code);
    return text;
}

// Feeds the steps in order to the caller's decoder, which keeps its unfinished input and held
// buttons afterwards, so pending can be asked later. The events of all steps go into one list: the
// result shows their order but not which step produced them.
std::vector<std::string> decode(TermDecoder& decoder, const std::vector<std::string>& steps) {
    std::vector<TermEvent> events;
    for (const std::string& step : steps) {
        // The marker stands for the passing of time and its characters never reach the decoder.
        // The timeout settles input that was waiting for more bytes.
        if (step == timeout_step)
            decoder.timeout(events);
        else
            decoder.feed(step, events);
    }
    std::vector<std::string> spelled;
    for (const TermEvent& event : events) spelled.push_back(spell(event));
    return spelled;
}

// An empty list gives an empty text, so an expected "" in the terminal tables means that the bytes
// produce no event at all.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : " | ") + part;
    return text;
}

struct Case {
    const char* what;
    // The split into steps matters: "\x1bx" in one step is Alt+x, while the same bytes with a
    // timeout between them are two keys.
    std::vector<std::string> steps;
    std::vector<std::string> expected;
    // True where the input ends with bytes the decoder cannot settle yet, as after a lone ESC; the
    // owner of the decoder must then let the escape time run out.
    bool pending_after = false;
};

// Each case has its own decoder, so no held button or half sequence leaks into the next.
void run_cases(const std::vector<Case>& cases) {
    for_each_case(cases, [&](const Case& c) {
        TermDecoder decoder;
        std::vector<std::string> got = decode(decoder, c.steps);
        EXPECT_EQ(joined(got), joined(c.expected));
        // Checked for each case, including those that expect no event: a dropped sequence must be
        // consumed whole, not left waiting.
        EXPECT_EQ(decoder.pending(), c.pending_after);
    });
}
}   // namespace

// ESC is both a key and the beginning of longer sequences, so time and the next byte decide. Alone
// it waits; a following letter makes it Alt; a second ESC settles the first as Escape and waits in
// its turn. When the time runs out after "ESC [" the result is Escape and '[', but after "ESC O"
// it is Alt+O. A sequence cut anywhere between reads must give the same key as one that comes
// whole.
TEST(TermKeys, EscapeAloneAltAndSplitReads) {
    // Some literals are written in two parts because a hex escape in C++ takes in each hex digit
    // that follows: "\x1bF" would be one number, too large for a char, and not ESC and 'F'.
    run_cases({
        {"lone ESC waits for the escape time", {"\x1b"}, {}, true},
        {"lone ESC, then the time runs out", {"\x1b", timeout_step}, {key_text(key::escape)}},
        {"ESC followed at once by a letter is Alt", {"\x1bx"}, {key_text(key::alt('x'))}},
        {"ESC and a capital letter is Alt too",
         {"\x1b"
          "F"},
         {key_text(key::alt('f'))}},
        {"ESC, a pause, then a letter: two keys",
         {"\x1b", timeout_step, "x"},
         {key_text(key::escape), key_text(key::of_char('x'))}},
        {"Alt+digit",
         {"\x1b"
          "1"},
         {key_text(0x7800)}},
        {"ESC ESC: one Escape now, one pending", {"\x1b\x1b"}, {key_text(key::escape)}, true},
        {"ESC then Enter", {"\x1b\r"}, {key_text(key::escape), key_text(key::enter)}},
        {"CSI split after ESC [", {"\x1b[", "A"}, {key_text(key::up)}},
        {"CSI split inside its parameters", {"\x1b", "[1;", "5", "D"}, {key_text(key::ctrl_left)}},
        {"ESC [ then nothing: Escape and '['",
         {"\x1b[", timeout_step},
         {key_text(key::escape), key_text(key::of_char('['))}},
        {"ESC O then nothing: Alt+O", {"\x1bO", timeout_step}, {key_text(key::alt('o'))}},
        {"SS3 split", {"\x1bO", "P"}, {key_text(key::f1)}},
        {"UTF-8 split across reads", {"\xc3", "\xa9"}, {key_text(0x0082)}},
        {"several keys in one read",
         {"ab\x1b[B\r"},
         {key_text(key::of_char('a')), key_text(key::of_char('b')), key_text(key::down),
          key_text(key::enter)}},
    });
}

// Terminals disagree on the bytes for one key, so several spellings must end in the same code. The
// modifier parameter is one more than the sum of Shift 1, Alt 2 and Ctrl 4: 2 is Shift, 3 is Alt,
// 5 is Ctrl. The codes run on from F1, so Ctrl+F2 is 5E00h plus 100h, and Alt+F10 is 6800h plus
// 900h. Where a modified key has no separate code here, as Ctrl+Up, the plain key comes. A
// sequence without a code, such as F12, is swallowed, so its tail does not appear as typed
// letters.
TEST(TermKeys, BothDialectsOfFunctionAndCursorKeys) {
    run_cases({
        {"F1 VT100", {"\x1bOP"}, {key_text(key::f1)}},
        {"F4 VT100", {"\x1bOS"}, {key_text(key::f4)}},
        {"F1 VT220", {"\x1b[11~"}, {key_text(key::f1)}},
        {"F4 VT220", {"\x1b[14~"}, {key_text(key::f4)}},
        {"F5", {"\x1b[15~"}, {key_text(key::f5)}},
        {"F6", {"\x1b[17~"}, {key_text(key::f6)}},
        {"F10", {"\x1b[21~"}, {key_text(key::f10)}},
        {"F2 of the Linux console", {"\x1b[[B"}, {key_text(key::f2)}},
        {"F12 has no code here", {"\x1b[24~"}, {}},
        {"Shift+F1", {"\x1b[1;2P"}, {key_text(0x5400)}},
        {"Ctrl+F2 VT220", {"\x1b[12;5~"}, {key_text(0x5F00)}},
        {"Alt+F10", {"\x1b[21;3~"}, {key_text(0x7100)}},
        {"Up normal mode", {"\x1b[A"}, {key_text(key::up)}},
        {"Up application mode", {"\x1bOA"}, {key_text(key::up)}},
        {"Left", {"\x1b[D"}, {key_text(key::left)}},
        {"Right", {"\x1bOC"}, {key_text(key::right)}},
        {"Down", {"\x1b[B"}, {key_text(key::down)}},
        {"Home ESC [ H", {"\x1b[H"}, {key_text(key::home)}},
        {"Home ESC [ 1~ (tmux)", {"\x1b[1~"}, {key_text(key::home)}},
        {"Home rxvt", {"\x1b[7~"}, {key_text(key::home)}},
        {"End ESC [ F", {"\x1b[F"}, {key_text(key::end)}},
        {"End ESC [ 4~", {"\x1b[4~"}, {key_text(key::end)}},
        {"PgUp", {"\x1b[5~"}, {key_text(key::page_up)}},
        {"PgDn", {"\x1b[6~"}, {key_text(key::page_down)}},
        {"Ins", {"\x1b[2~"}, {key_text(key::insert)}},
        {"Del", {"\x1b[3~"}, {key_text(key::del)}},
        {"Ctrl+Left", {"\x1b[1;5D"}, {key_text(key::ctrl_left)}},
        {"Ctrl+Right", {"\x1b[1;5C"}, {key_text(key::ctrl_right)}},
        {"Ctrl+End", {"\x1b[1;5F"}, {key_text(key::ctrl_end)}},
        {"Ctrl+Home", {"\x1b[1;5H"}, {key_text(key::ctrl_home)}},
        {"Ctrl+PgUp", {"\x1b[5;5~"}, {key_text(key::ctrl_page_up)}},
        {"Ctrl+PgDn", {"\x1b[6;5~"}, {key_text(key::ctrl_page_down)}},
        {"Ctrl+Left rxvt", {"\x1bOd"}, {key_text(key::ctrl_left)}},
        {"Ctrl+End rxvt", {"\x1b[8^"}, {key_text(key::ctrl_end)}},
        {"Shift+Left keeps Left", {"\x1b[1;2D"}, {key_text(key::left)}},
        {"Ctrl+Up keeps Up", {"\x1b[1;5A"}, {key_text(key::up)}},
        {"Shift+Tab", {"\x1b[Z"}, {key_text(0x0F00)}},
        {"keypad Enter", {"\x1bOM"}, {key_text(key::enter)}},
        {"keypad 7", {"\x1bOw"}, {key_text(key::of_char('7'))}},
        {"keypad 5 gives nothing", {"\x1bOu"}, {}},
        {"a report nobody asked for is dropped", {"\x1b[?1;2c"}, {}},
    });
}

namespace {
// What each terminal sends for the keys the program uses, as seen: xterm and
// st under X, GNU screen in tmux, before and after the keypad is switched to
// application mode; urxvt and the Linux console from their terminfo entries.
struct TerminalKey {
    // Used in the failure message alone; it names what is pressed, which can differ from the key
    // that arrives when a terminal sends the same bytes for two keys.
    const char* key;
    std::string bytes;
    // The joined text of the events: one key, "refused", or empty when nothing should come.
    std::string expected;
};

// Decodes each key by itself with a new decoder, so the order of a table does not matter.
void check_terminal(const char* terminal, const std::vector<TerminalKey>& keys) {
    for (const TerminalKey& k : keys) {
        TermDecoder decoder;
        // The timeout after the bytes completes a lone ESC. For the other keys it must add
        // nothing, so a decoder that took a whole sequence for an unfinished one would be likely
        // to fail here.
        EXPECT_EQ(joined(decode(decoder, {k.bytes, timeout_step})), k.expected) << terminal << ": " << k.key;
    }
}

// The part that the xterm, st and GNU screen tables share. The urxvt and Linux console tables do
// not use it, since they have other bytes for keys in it: F1 is "ESC [ 11~" on one and "ESC [ [ A"
// on the other.
const std::vector<TerminalKey> common_keys = {
    {"Delete", "\x1b[3~", key_text(key::del)},
    {"Insert", "\x1b[2~", key_text(key::insert)},
    {"F1", "\x1bOP", key_text(key::f1)},
    {"F2", "\x1bOQ", key_text(key::f2)},
    {"F4", "\x1bOS", key_text(key::f4)},
    {"F5", "\x1b[15~", key_text(key::f5)},
    {"F10", "\x1b[21~", key_text(key::f10)},
    {"Shift+F1", "\x1b[1;2P", key_text(0x5400)},
    {"Ctrl+F1", "\x1b[1;5P", key_text(0x5E00)},
    {"Ctrl+Left", "\x1b[1;5D", key_text(key::ctrl_left)},
    {"Ctrl+Right", "\x1b[1;5C", key_text(key::ctrl_right)},
    {"Page Up", "\x1b[5~", key_text(key::page_up)},
    {"Page Down", "\x1b[6~", key_text(key::page_down)},
    {"Ctrl+Page Up", "\x1b[5;5~", key_text(key::ctrl_page_up)},
    {"Ctrl+Page Down", "\x1b[6;5~", key_text(key::ctrl_page_down)},
    {"Escape", "\x1b", key_text(key::escape)},
    {"Backspace", "\x7f", key_text(key::backspace)},
    {"Enter", "\r", key_text(key::enter)},
    {"Tab", "\t", key_text(key::tab)},
    {"Shift+Tab", "\x1b[Z", key_text(0x0F00)},
};

// Puts the shared keys before the terminal's own and replaces none of them. A key that a terminal
// sends differently would be checked in both forms, so such a terminal needs a full table of its
// own.
std::vector<TerminalKey> with_common(std::vector<TerminalKey> own) {
    own.insert(own.begin(), common_keys.begin(), common_keys.end());
    return own;
}
}   // namespace

// With bit 7 set, 'x' (78h) becomes F8h and '1' (31h) becomes B1h, sent as UTF-8 for those
// characters. The first has no code in the PC's character set and is refused; the second is the
// plus-minus sign, code F1h, and so arrives as a character and not as Alt+1.
TEST(TermKeys, Xterm) {
    check_terminal("xterm", with_common({
                                {"Ctrl+End", "\x1b[1;5F", key_text(key::ctrl_end)},
                                {"Ctrl+Home", "\x1b[1;5H", key_text(key::ctrl_home)},
                                {"End", "\x1b[F", key_text(key::end)},
                                {"Home", "\x1b[H", key_text(key::home)},
                                {"Up", "\x1b[A", key_text(key::up)},
                                {"Left", "\x1b[D", key_text(key::left)},
                                {"keypad Enter", "\r", key_text(key::enter)},
                                // without meta-sends-escape: Alt sets bit 7 of the character
                                {"Alt+x, 8-bit (U+00F8)", "\xc3\xb8", "refused"},
                                {"Alt+1, 8-bit (U+00B1)", "\xc2\xb1", key_text(0x00F1)},
                                // with it, as the program runs
                                {"Alt+x", "\x1bx", key_text(key::alt('x'))},
                                {"Alt+1",
                                 "\x1b"
                                 "1",
                                 key_text(0x7800)},
                            }));
    // In this mode the cursor keys begin with "ESC O" in place of "ESC [", and both must give the
    // same codes, since the decoder is not told which mode is on.
    check_terminal("xterm, keypad in application mode", {
                                                            {"End", "\x1bOF", key_text(key::end)},
                                                            {"Home", "\x1bOH", key_text(key::home)},
                                                            {"Up", "\x1bOA", key_text(key::up)},
                                                            {"Left", "\x1bOD", key_text(key::left)},
                                                            {"keypad Enter", "\x1bOM", key_text(key::enter)},
                                                        });
}

// Ctrl+Home and Home arrive as the same bytes here, so the table expects plain Home for both: the
// decoder has nothing to tell them apart by.
TEST(TermKeys, St) {
    check_terminal("st, keypad in application mode",
                   with_common({
                       {"Ctrl+End", "\x1b[1;5F", key_text(key::ctrl_end)},
                       {"End", "\x1b[4~", key_text(key::end)},
                       {"Home", "\x1b[1~", key_text(key::home)},
                       {"Ctrl+Home, the same as Home", "\x1b[1~", key_text(key::home)},
                       {"Up", "\x1bOA", key_text(key::up)},
                       {"Left", "\x1bOD", key_text(key::left)},
                       {"Alt+x", "\x1bx", key_text(key::alt('x'))},
                   }));
    // The beginning and the final byte both count. "ESC [ P" is Delete while "ESC O P" is F1, and
    // "ESC [ 4h" is Insert while "ESC [ 4~" is End, so neither the letter nor the number alone can
    // choose the key.
    check_terminal("st, keypad not in application mode", {
                                                             {"Delete", "\x1b[P", key_text(key::del)},
                                                             {"Insert", "\x1b[4h", key_text(key::insert)},
                                                             {"Ctrl+End", "\x1b[J", key_text(key::ctrl_end)},
                                                             {"End", "\x1b[4~", key_text(key::end)},
                                                             {"Home", "\x1b[H", key_text(key::home)},
                                                             {"Up", "\x1b[A", key_text(key::up)},
                                                             {"F1", "\x1bOP", key_text(key::f1)},
                                                         });
}

// This terminal marks Ctrl by ending a sequence in '^' where the plain key ends in '~', and by
// small letters after "ESC O"; a small letter after "ESC [" is Shift. Thus "ESC [ 11^" is Ctrl+F1,
// and "ESC [ a" keeps the plain Up. Shift+F1 sends what F11 sends, which has no code, so nothing
// is expected.
TEST(TermKeys, Urxvt) {
    check_terminal("urxvt", {
                                {"F1", "\x1b[11~", key_text(key::f1)},
                                {"F2", "\x1b[12~", key_text(key::f2)},
                                {"F4", "\x1b[14~", key_text(key::f4)},
                                {"F5", "\x1b[15~", key_text(key::f5)},
                                {"F10", "\x1b[21~", key_text(key::f10)},
                                {"Ctrl+F1", "\x1b[11^", key_text(0x5E00)},
                                {"Shift+F1, the same as F11", "\x1b[23~", ""},
                                {"Home", "\x1b[7~", key_text(key::home)},
                                {"End", "\x1b[8~", key_text(key::end)},
                                {"Ctrl+Home", "\x1b[7^", key_text(key::ctrl_home)},
                                {"Ctrl+End", "\x1b[8^", key_text(key::ctrl_end)},
                                {"Insert", "\x1b[2~", key_text(key::insert)},
                                {"Delete", "\x1b[3~", key_text(key::del)},
                                {"Page Up", "\x1b[5~", key_text(key::page_up)},
                                {"Ctrl+Page Down", "\x1b[6^", key_text(key::ctrl_page_down)},
                                {"Up", "\x1b[A", key_text(key::up)},
                                {"Shift+Up", "\x1b[a", key_text(key::up)},
                                {"Ctrl+Left", "\x1bOd", key_text(key::ctrl_left)},
                                {"Ctrl+Right", "\x1bOc", key_text(key::ctrl_right)},
                                {"Shift+Tab", "\x1b[Z", key_text(0x0F00)},
                                {"Alt+x", "\x1bx", key_text(key::alt('x'))},
                                {"keypad Enter in application mode", "\x1bOM", key_text(key::enter)},
                            });
}

// The first five function keys have a second '[' before their letter, so the decoder must not take
// that '[' as the end of the sequence, or the letter would arrive as typed text. ESC and Tab
// together are Shift+Tab here, unlike ESC and Enter, which stay two keys.
TEST(TermKeys, LinuxConsole) {
    check_terminal("linux", {
                                {"F1", "\x1b[[A", key_text(key::f1)},
                                {"F2", "\x1b[[B", key_text(key::f2)},
                                {"F4", "\x1b[[D", key_text(key::f4)},
                                {"F5", "\x1b[[E", key_text(key::f5)},
                                {"F6", "\x1b[17~", key_text(key::f6)},
                                {"F10", "\x1b[21~", key_text(key::f10)},
                                {"Home", "\x1b[1~", key_text(key::home)},
                                {"End", "\x1b[4~", key_text(key::end)},
                                {"Insert", "\x1b[2~", key_text(key::insert)},
                                {"Delete", "\x1b[3~", key_text(key::del)},
                                {"Page Up", "\x1b[5~", key_text(key::page_up)},
                                {"Up", "\x1b[A", key_text(key::up)},
                                {"Ctrl+Left, the same as Left", "\x1b[D", key_text(key::left)},
                                {"Shift+Tab", "\x1b\t", key_text(0x0F00)},
                                {"Alt+x", "\x1bx", key_text(key::alt('x'))},
                                {"Backspace", "\x7f", key_text(key::backspace)},
                                {"Enter", "\r", key_text(key::enter)},
                            });
}

// Mixes forms seen elsewhere: Home and End as numbers with '~', their Ctrl variants as letters
// with a modifier, and cursor keys after "ESC O". The decoder must accept the mixture without
// knowing the terminal.
TEST(TermKeys, GnuScreen) {
    check_terminal("screen, keypad in application mode",
                   with_common({
                       {"Ctrl+End", "\x1b[1;5F", key_text(key::ctrl_end)},
                       {"Ctrl+Home", "\x1b[1;5H", key_text(key::ctrl_home)},
                       {"End", "\x1b[4~", key_text(key::end)},
                       {"Home", "\x1b[1~", key_text(key::home)},
                       {"Up", "\x1bOA", key_text(key::up)},
                       {"Left", "\x1bOD", key_text(key::left)},
                       {"Alt+x", "\x1bx", key_text(key::alt('x'))},
                   }));
}

// With Alt by escape switched off, ESC and a following letter or digit stay two keys even when
// they come in one read. Real sequences must still be recognised.
TEST(TermKeys, UnderGnuScreenEscapeAndALetterAreTwoKeys) {
    TermDecoder decoder;
    // Set before any input is fed, so it holds for the first ESC already.
    decoder.set_alt_by_escape(false);
    // One decoder takes all the steps in turn. The cursor and function keys in the middle show
    // that the switch affects just ESC before a character, and the last ESC still needs the
    // timeout to come out.
    EXPECT_EQ(
        joined(decode(decoder, {"\x1bx",
                                "\x1b"
                                "1",
                                "\x1b[A", "\x1bOP", "\x1b", timeout_step})),
        joined({key_text(key::escape), key_text(key::of_char('x')), key_text(key::escape),
                key_text(key::of_char('1')), key_text(key::up), key_text(key::f1), key_text(key::escape)}));
    struct Case {
        const char *sty, *term, *tmux;
        bool screen;
    };
    // A non-empty STY decides for screen even with tmux set, as in the last row. A TERM that
    // begins with screen counts only when tmux is not set, and an empty STY is the same as none.
    const Case cases[] = {
        {"1.pts-0.host", "screen", nullptr, true},
        {nullptr, "screen.xterm-256color", nullptr, true},
        {nullptr, "screen-256color", "/tmp/t,1,0", false},
        {nullptr, "xterm", nullptr, false},
        {"", "tmux-256color", "/tmp/t,1,0", false},
        {"1.pts-0.host", "tmux-256color", "/tmp/t,1,0", true},
    };
    // sty is null in some rows, and building a std::string from a null pointer is undefined, so an
    // empty text takes its place; term is set in each row.
    auto label = [](const Case& c) { return std::string(c.sty ? c.sty : "") + " " + c.term; };
    for_each_case(cases, label,
                  [](const Case& c) { EXPECT_EQ(term_under_screen(c.sty, c.term, c.tmux), c.screen); });
}

// "ESC [" with P to S has other meanings too, so the parameters must settle it. A first parameter
// of 1 and a modifier make a function key: "1;2Q" is Shift+F2, 5400h plus 100h. A cursor report
// ends in R after a row and a column, so "2;5R" must not become Ctrl+F3. After "ESC O" there is no
// such clash, and a lone digit there is the modifier: "5R" is 5E00h plus 200h.
TEST(TermKeys, CsiPToSIsAFunctionKeyOnlyWithAModifier) {
    run_cases({
        {"ESC [ P alone is st's Delete", {"\x1b[P"}, {key_text(key::del)}},
        {"ESC [ Q alone is nothing", {"\x1b[Q"}, {}},
        {"ESC [ R alone is nothing (a cursor report's end)", {"\x1b[R"}, {}},
        {"ESC [ S alone is nothing", {"\x1b[S"}, {}},
        {"ESC [ 1;2Q is Shift+F2", {"\x1b[1;2Q"}, {key_text(0x5500)}},
        {"ESC [ 1;3S is Alt+F4", {"\x1b[1;3S"}, {key_text(0x6B00)}},
        {"ESC [ 2;5R is no key (a cursor report)", {"\x1b[2;5R"}, {}},
        {"SS3 R is F3", {"\x1bOR"}, {key_text(key::f3)}},
        {"SS3 5 R is Ctrl+F3 (old xterm)", {"\x1bO5R"}, {key_text(0x6000)}},
    });
}

// A key code has the scan code in its high byte and the character in its low byte: 'a' is 1E61h
// and 'A' is 1E41h, one key with two characters. Characters beyond ASCII are turned into their PC
// code with a zero high byte, so e acute is 0082h. What has no PC code, or is not valid UTF-8, is
// reported as refused and does not vanish. A broken sequence must not swallow the letter after it,
// and an incomplete one is refused once, however many of its bytes came.
TEST(TermKeys, ControlAndPrintableCharacters) {
    run_cases({
        {"Enter as CR", {"\r"}, {key_text(key::enter)}},
        {"Enter as LF", {"\n"}, {key_text(key::enter)}},
        {"Backspace as DEL", {"\x7f"}, {key_text(key::backspace)}},
        {"Backspace as BS", {"\x08"}, {key_text(key::backspace)}},
        {"Tab", {"\t"}, {key_text(key::tab)}},
        {"Space", {" "}, {key_text(key::space)}},
        {"Ctrl+A", {"\x01"}, {key_text(key::ctrl('a'))}},
        {"Ctrl+C is a key", {"\x03"}, {key_text(key::ctrl('c'))}},
        {"Ctrl+S", {"\x13"}, {key_text(key::ctrl('s'))}},
        {"Ctrl+Z is a key", {"\x1a"}, {key_text(key::ctrl('z'))}},
        {"a", {"a"}, {key_text(0x1E61)}},
        {"A", {"A"}, {key_text(0x1E41)}},
        {"0", {"0"}, {key_text(0x0B30)}},
        {"e acute is CP437 82h", {"\xc3\xa9"}, {key_text(0x0082)}},
        {"u umlaut is 81h", {"\xc3\xbc"}, {key_text(0x0081)}},
        {"one half is ABh", {"\xc2\xbd"}, {key_text(0x00AB)}},
        {"box drawing is a character too", {"\xe2\x95\x90"}, {key_text(0x00CD)}},
        {"the euro sign has no code", {"\xe2\x82\xac"}, {"refused"}},
        {"a stray continuation byte", {"\x80"}, {"refused"}},
        {"a broken sequence, then a letter",
         {"\xc3"
          "a"},
         {"refused", key_text(key::of_char('a'))}},
        {"an incomplete character at the end", {"\xe2\x95", timeout_step}, {"refused"}},
    });
}

// "ESC [ O" differs from the "ESC O" that begins some keys by its '[' alone, and it is complete at
// once: no timeout step is needed to bring it out.
TEST(TermKeys, FocusReports) {
    run_cases({
        {"focus out", {"\x1b[O"}, {"focus-out"}},
        {"focus in", {"\x1b[I"}, {"focus-in"}},
    });
}

// Sequences added to the decoder come before its built-in ones. "ESC O w" would otherwise be the
// keypad's 7, as tested above, but gives Home here, while its neighbour "ESC O x", which was not
// added, still gives 8.
TEST(TermKeys, TheTerminalsOwnSequencesWin) {
    TermDecoder decoder;
    // Added before decoding begins; this one gives a key to a sequence, while the next one changes
    // the meaning of a sequence that already has one.
    decoder.add_sequence("\x1b[25~", key::f5);
    decoder.add_sequence("\x1bOw", key::home);
    EXPECT_EQ(joined(decode(decoder, {"\x1b[25~", "\x1bOw", "\x1bOx"})),
              joined({key_text(key::f5), key_text(key::home), key_text(key::of_char('8'))}));
}

// Columns and rows count from 1 in a report and from 0 in an event. The report numbers the buttons
// 0 left, 1 middle, 2 right, but the event holds them as bits 1, 4 and 2, so a middle press gives
// 4. On top of the number, 16 is a modifier, 32 is motion and 64 the wheel: 35 is 32 + 3, motion
// with no button, which clears whatever was held, while a wheel report leaves the held buttons
// alone.
TEST(TermKeys, MouseReports) {
    // The X10 form sends three bytes after "ESC [ M", each with 32 added: space, '*' and '%' are
    // 0, 10 and 5, a left press at 9,4. Byte C8h is 200 - 32 = 168, column 167 from 0, and must be
    // taken raw and not as the beginning of a UTF-8 character. The decoder must also wait for all
    // three bytes when a read ends after the 'M'.
    run_cases({
        {"SGR left press", {"\x1b[<0;10;5M"}, {"mouse 9,4 1"}},
        {"SGR press and release", {"\x1b[<0;10;5M\x1b[<0;10;5m"}, {"mouse 9,4 1", "mouse 9,4 0"}},
        {"SGR right press", {"\x1b[<2;1;1M"}, {"mouse 0,0 2"}},
        {"SGR middle press", {"\x1b[<1;80;25M"}, {"mouse 79,24 4"}},
        {"SGR drag with the left button", {"\x1b[<32;5;6M"}, {"mouse 4,5 1"}},
        {"SGR motion with no button lets go", {"\x1b[<0;1;1M\x1b[<35;2;1M"}, {"mouse 0,0 1", "mouse 1,0 0"}},
        {"SGR wheel up holds nothing", {"\x1b[<64;3;3M"}, {"mouse 2,2 0 wheel up"}},
        {"SGR wheel down", {"\x1b[<65;3;3M"}, {"mouse 2,2 0 wheel down"}},
        {"SGR wheel sideways is no step", {"\x1b[<66;3;3M"}, {"mouse 2,2 0"}},
        {"SGR wheel with a button held keeps it",
         {"\x1b[<0;3;3M\x1b[<65;3;3M"},
         {"mouse 2,2 1", "mouse 2,2 1 wheel down"}},
        {"X10 wheel up", {"\x1b[M`##"}, {"mouse 2,2 0 wheel up"}},
        {"SGR left and right, right let go",
         {"\x1b[<0;1;1M\x1b[<2;1;1M\x1b[<2;1;1m"},
         {"mouse 0,0 1", "mouse 0,0 3", "mouse 0,0 1"}},
        {"SGR split across reads", {"\x1b[<0;1", "0;5M"}, {"mouse 9,4 1"}},
        {"SGR with a modifier", {"\x1b[<16;2;2M"}, {"mouse 1,1 1"}},
        {"X10 left press", {"\x1b[M *%"}, {"mouse 9,4 1"}},
        {"X10 press then release", {"\x1b[M *%\x1b[M#*%"}, {"mouse 9,4 1", "mouse 9,4 0"}},
        {"X10 motion without a button", {"\x1b[MC!!"}, {"mouse 0,0 0"}},
        {"X10 split after ESC [ M", {"\x1b[M", " *", "%"}, {"mouse 9,4 1"}},
        {"X10 beyond column 95 (raw bytes)", {std::string("\x1b[M \xc8!", 6)}, {"mouse 167,0 1"}},
    });
}

// The decoder keeps the held buttons between reports, and a key or a focus-out clears them, so
// that a release which never arrives cannot leave a button stuck. Neither event shows this itself;
// the next mouse report does. After a left press and a key, a right press gives 2, but with a
// focus-in between them it gives 3.
TEST(TermKeys, AKeyOrAFocusOutLetsTheButtonsGo) {
    run_cases({
        {"a key between press and release",
         {"\x1b[<0;3;3Mx\x1b[<2;3;3M"},
         {"mouse 2,2 1", key_text(key::of_char('x')), "mouse 2,2 2"}},
        {"a focus-out between press and release",
         {"\x1b[<0;3;3M\x1b[O\x1b[<0;3;3m"},
         {"mouse 2,2 1", "focus-out", "mouse 2,2 0"}},
        {"a focus-in keeps them",
         {"\x1b[<0;3;3M\x1b[I\x1b[<2;3;3M"},
         {"mouse 2,2 1", "focus-in", "mouse 2,2 3"}},
    });
}
