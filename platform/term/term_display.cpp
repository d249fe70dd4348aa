// Presents the PC's screen on the terminal, batched: the program draws in
// video memory at its own pace, and each idle compares it with what was
// shown last and refreshes once.
#include "platform/term/term_display.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/term/term_glyphs.h"
#include "platform/term/term_palette.h"
#include "platform/term/term_signals.h"

namespace {
constexpr int pc_rows = 25, pc_columns = 80, cell_bytes = pc_rows * pc_columns * 2;

// The mouse in SGR coordinates (1006): all motion (1003), or presses and
// motion with a button held (1002); focus reports (1004) so that leaving
// the window lets go of the buttons and motion without the focus is known.
// Alt as ESC and the key (1036, xterm's meta-sends-escape), saved first and
// put back after, since a user may have it on.
constexpr char mouse_motion_on[] = "\033[?1003h\033[?1006h\033[?1004h";
constexpr char mouse_buttons_on[] = "\033[?1002h\033[?1006h\033[?1004h";
constexpr char meta_on[] = "\033[?1036s\033[?1036h";
// 1000 too: the terminal may have set it when asked for 1002 or 1003.
constexpr char modes_off[] = "\033[?1004l\033[?1006l\033[?1003l\033[?1002l\033[?1000l\033[?1036r";
// xterm's pointer mode 2 hides the pointer as keys are typed, also while
// the mouse is reported; 1 is xterm's own default. Other terminals may read
// the same bytes otherwise: only a real xterm gets them.
constexpr char pointer_hidden[] = "\033[>2p", pointer_default[] = "\033[>1p";

bool real_xterm() {
    const char* term = getenv("TERM");
    const char* version = getenv("XTERM_VERSION");
    return version && *version && term && std::strncmp(term, "xterm", 5) == 0;
}

constexpr const char* notice[] = {"Please enlarge this terminal", "to 80 x 25 characters."};

bool capability(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1); }

// A terminal string without its padding ("$<5>"), to be written as it is.
std::string unpadded(const char* s) {
    std::string out;
    if (!capability(s)) return out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = std::strchr(p, '>');
            if (close) {
                p = close;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

void write_all(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}
}   // namespace

struct TermDisplayState {
    SCREEN* screen = nullptr;
    bool colour = false;
    int colours = 8;
    std::unordered_map<int, short> pairs;
    short next_pair = 1;
    uint8_t shown[cell_bytes] = {};
    uint16_t shown_shape = 0;
    int shown_row = -1, shown_column = -1;
    bool force = true;
    bool notice_shown = false;
    const char* cursor_style = nullptr;   // DECSCUSR, where the terminal has it
    TermCursor styled = TermCursor::hidden;
    TermCursor shown_cursor = TermCursor::hidden;
    bool cursor_hides = true;   // false on a terminal without civis (vt100)
    bool utf8 = true;           // else ACS and ASCII (term_glyphs.h)
    std::string modes_on, modes_off;

    short pair_of(int fg, int bg) {
        int key = fg << 8 | bg;
        auto found = pairs.find(key);
        if (found != pairs.end()) return found->second;
        short pair = 0;
        if (next_pair < COLOR_PAIRS &&
            init_pair(next_pair, static_cast<short>(fg), static_cast<short>(bg)) == OK)
            pair = next_pair++;
        pairs.emplace(key, pair);
        return pair;
    }

    // A cell where a cursor that cannot be hidden covers no text: outside
    // the PC's screen where the terminal is larger, else the last blank cell.
    void park_cursor(const uint8_t* cells) const {
        if (LINES > pc_rows || COLS > pc_columns) {
            wmove(stdscr, LINES > pc_rows ? pc_rows : 0, LINES > pc_rows ? 0 : pc_columns);
            return;
        }
        int index = pc_rows * pc_columns - 1;
        while (index > 0 && cells[index * 2] != 0x00 && cells[index * 2] != 0x20 && cells[index * 2] != 0xFF)
            --index;
        wmove(stdscr, index / pc_columns, index % pc_columns);
    }

    // The notice for a terminal too small, on the PC's cleared screen (07h).
    void draw_notice() {
        uint8_t blank[2] = {0x20, 0x07};
        for (int row = 0; row < LINES; ++row)
            for (int column = 0; column < COLS; ++column) draw_glyph(row, column, blank);
        int row = 0, column = 0;
        for (const char* line : notice) {
            for (column = 0; line[column] && column < COLS && row < LINES; ++column) {
                uint8_t cell[2] = {static_cast<uint8_t>(line[column]), 0x07};
                draw_glyph(row, column, cell);
            }
            ++row;
        }
        if (!cursor_hides) wmove(stdscr, row - 1 < LINES ? row - 1 : 0, column < COLS ? column : 0);
    }

    void draw_cell(int index, const uint8_t* cells) {
        draw_glyph(index / pc_columns, index % pc_columns, cells + index * 2);
    }

    void draw_glyph(int row, int column, const uint8_t* pc_cell) {
        uint8_t ch = pc_cell[0], attribute = pc_cell[1];
        TermStyle style = colour ? term_colour_style(attribute, colours) : term_mono_style(attribute);
        attr_t attrs = A_NORMAL;
        if (style.bold) attrs |= A_BOLD;
        if (style.blink) attrs |= A_BLINK;
        if (style.underline) attrs |= A_UNDERLINE;
        if (style.reverse) attrs |= A_REVERSE;
        short pair = colour ? pair_of(style.fg, style.bg) : 0;
        wchar_t text[2] = {static_cast<wchar_t>(style.invisible ? ' ' : cp437_unicode[ch]), 0};
        if (!utf8 && !style.invisible) {
            TermNarrowGlyph narrow = term_narrow_glyph(ch);
            text[0] = static_cast<wchar_t>(narrow.ascii);
            if (narrow.acs) {
                // The line-drawing character as curses has it for this
                // terminal (with the alternate set's attribute, or an ASCII
                // stand-in where the terminal has none).
                chtype acs = NCURSES_ACS(narrow.acs);
                if (acs & A_CHARTEXT) {
                    text[0] = static_cast<wchar_t>(acs & A_CHARTEXT);
                    attrs |= acs & A_ALTCHARSET;
                }
            }
        }
        cchar_t cell;
        setcchar(&cell, text, attrs, pair, nullptr);
        mvwadd_wch(stdscr, row, column, &cell);
    }
};

TermDisplay::TermDisplay() : state_(new TermDisplayState) {}

TermDisplay::~TermDisplay() {
    stop();
    delete state_;
}

bool TermDisplay::started() const { return state_->screen != nullptr; }

bool TermDisplay::utf8() const { return state_->utf8; }

bool TermDisplay::start(bool colour, TermMouseMode mouse, std::string* error) {
    if (started()) return true;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        *error = "standard input and output must be a terminal";
        return false;
    }
    termios saved;
    tcgetattr(STDIN_FILENO, &saved);
    state_->screen = newterm(nullptr, stdout, stdin);
    if (!state_->screen) {
        const char* term = getenv("TERM");
        *error = std::string("unknown terminal type ") + (term ? term : "(TERM not set)");
        return false;
    }
    set_term(state_->screen);
    const char* codeset = nl_langinfo(CODESET);
    state_->utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
    if (!capability(tigetstr("cup"))) {   // a screen needs cursor addressing
        endwin();
        delscreen(state_->screen);
        state_->screen = nullptr;
        const char* term = getenv("TERM");
        *error = std::string("the terminal ") + (term ? term : "") + " cannot place the cursor";
        return false;
    }
    raw();
    noecho();
    nonl();
    typeahead(-1);   // never skip an update because input is waiting
    intrflush(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    state_->colour = colour && has_colors();
    if (state_->colour) {
        start_color();
        use_default_colors();
        state_->colours = COLORS >= 256 ? 256 : COLORS >= 16 ? 16 : 8;
    }
    const char* style = tigetstr("Ss");
    if (capability(style) && capability(tigetstr("Se"))) state_->cursor_style = style;
    state_->cursor_hides = curs_set(0) != ERR;
    erase();
    refresh();

    // The keypad in application mode (smkx): st, for one, sends Delete,
    // Insert and Ctrl+End otherwise as bytes that mean other keys elsewhere.
    std::string& on = state_->modes_on;
    std::string& off = state_->modes_off;
    bool pointer = mouse != TermMouseMode::off && real_xterm();
    on = unpadded(tigetstr("smkx")) + meta_on;
    if (mouse == TermMouseMode::motion) on += mouse_motion_on;
    if (mouse == TermMouseMode::buttons) on += mouse_buttons_on;
    if (pointer) on += pointer_hidden;
    off = std::string(modes_off) + (pointer ? pointer_default : "") + unpadded(tigetstr("rmkx"));
    if (state_->cursor_style) off += unpadded(tigetstr("Se"));
    write_all(on);

    std::string restore =
        off + unpadded(tigetstr("sgr0")) + unpadded(tigetstr("cnorm")) + unpadded(tigetstr("rmcup"));
    std::string resume = unpadded(tigetstr("smcup")) + on;
    termios running;
    tcgetattr(STDIN_FILENO, &running);
    term_signals_arm(restore, resume, saved, running);
    state_->force = true;
    return true;
}

void TermDisplay::present(const uint8_t* cells, uint16_t cursor_shape, int cursor_row, int cursor_column) {
    TermDisplayState& s = *state_;
    if (!s.screen) return;
    if (LINES < pc_rows || COLS < pc_columns) {
        if (!s.notice_shown) {
            erase();
            s.draw_notice();
            curs_set(0);
            refresh();
            s.notice_shown = true;
        }
        s.force = true;
        return;
    }
    bool cursor_same =
        cursor_shape == s.shown_shape && cursor_row == s.shown_row && cursor_column == s.shown_column;
    if (!s.force && cursor_same && std::memcmp(cells, s.shown, cell_bytes) == 0) return;
    for (int index = 0; index < pc_rows * pc_columns; ++index)
        if (s.force || std::memcmp(cells + index * 2, s.shown + index * 2, 2) != 0) s.draw_cell(index, cells);
    std::memcpy(s.shown, cells, cell_bytes);

    TermCursor shape = term_cursor_of_shape(cursor_shape);
    if (cursor_row >= pc_rows || cursor_column >= pc_columns || cursor_row < 0 || cursor_column < 0)
        shape = TermCursor::hidden;
    if (shape != TermCursor::hidden)
        wmove(stdscr, cursor_row, cursor_column);
    else if (!s.cursor_hides)
        s.park_cursor(cells);
    if (shape != s.shown_cursor || s.force) {
        // The normal cursor first even for the block: some terminfo entries
        // (tmux's) make the block "very visible" without showing it.
        curs_set(shape == TermCursor::hidden ? 0 : 1);
        if (shape == TermCursor::block) curs_set(2);
        s.shown_cursor = shape;
    }
    refresh();
    if (s.cursor_style && shape != TermCursor::hidden && (shape != s.styled || s.force)) {
        // Blinking underline (3) or blinking block (1), as the PC's cursor blinks.
        write_all(unpadded(tiparm(s.cursor_style, shape == TermCursor::block ? 1 : 3)));
        s.styled = shape;
    }
    s.shown_shape = cursor_shape;
    s.shown_row = cursor_row;
    s.shown_column = cursor_column;
    s.force = false;
}

void TermDisplay::resized() {
    TermDisplayState& s = *state_;
    if (!s.screen) return;
    winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resize_term(size.ws_row, size.ws_col);
    erase();
    clearok(curscr, TRUE);
    // After a stop the terminal shows the cursor whatever curses thinks.
    curs_set(1);
    s.shown_cursor = TermCursor::underline;
    s.force = true;
    s.notice_shown = false;
}

void TermDisplay::bell() {
    if (state_->screen) beep();
}

void TermDisplay::stop() {
    TermDisplayState& s = *state_;
    if (!s.screen) return;
    write_all(s.modes_off);
    curs_set(1);
    endwin();
    term_signals_disarm();
    delscreen(s.screen);
    s.screen = nullptr;
}
