// The whole program on the simulator, driven by any stream of keys, typed
// names, mouse moves and clicks, in a directory of its own that holds the
// window library and a few files to convert. The stream ends with the
// buttons let go and many Escapes.
//
// The program must end with status 0 on a blank screen with the cursor
// shown and every window closed; it must not hang (past the virtual time
// limit); it writes no file outside its directory and changes no file but
// those it created or emptied (an input stays as it was); it never empties a
// file that it holds open. Every translation is checked against a plain
// model of it, written here apart from the program: it must stop exactly
// when the model finds bad text, and a file it puts in place must hold the
// model's bytes; one that stopped must not be put in place.
//
// The directory is kept by refusing the host's chdir beyond it (a user
// cannot walk the pick list out of it), and no separator or drive is typed,
// so every name the user gives stays inside; a write outside is then the
// program's own doing.
//
// Input: a configuration byte (adapter, mouse), then the steps.
// Key streams grow long quickly: the deep states need many steps.
#define MX_FUZZ_OPTIONS "-len_control=5"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <optional>

#include "app/app.h"
#include "app/converter.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/host_guard.h"
#include "mxwin.h"
#include "platform/bios.h"
#include "platform/dos_crt.h"
#include "platform/keys.h"
#include "platform/pc/pc_probes.h"
#include "platform/sim/sim.h"

namespace {

using namespace fuzz;
constexpr size_t max_steps = 1200;

using Bytes = std::vector<uint8_t>;

// The files the user finds there, made afresh for every run.
const std::vector<std::pair<std::string, std::string>> seed_files = {
    {"SONG.INT", std::string("\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00\x06\x00\xF9\xFF", 14)},
    {"PAGE.PRN", std::string("\x00\x80\xFF\x7F\x00\x00\x01\x00\x02\x00\x03\x00\x04", 13)},
    {"SONG.ASC", "     1     2     3     4     5     6    -7\r\n\r\n"},
    {"BAD.ASC", "  12 abc\r\n99999999\r"},
    {"EMPTY.INT", ""},
    {"lower.int", "\x10\x20"},
    {"RO.INT", std::string("\x07\x00", 2)},
    {"SUB/IN.INT", std::string("\x01\x00\x02\x00", 4)},
    {"SUB/DEEP/X.ASC", "1 2 3 4 5 6 7\r\n"},
    {"ODD.ASC", std::string("1\r2\r3 4\x00 5\r\n6 7 +8\x1A 9", 21)},
    {"longfilename.int", "\x01\x00"},   // no DOS name: not listed, still typed
    {"with space.int", "\x02\x00"},
};

std::string library_source() {
    const char* dir = std::getenv("MX_BINARY_DIR");
    return std::string(dir && *dir ? dir : MX_BINARY_DIR) + "/MX.WLB";
}

void make_directory() {
    static const Bytes library = fuzz::read_file(library_source());
    if (library.empty()) fuzz::fail("no window library to run the program on", library_source());
    fuzz::clear_scratch();
    std::filesystem::create_directories("WORK/SUB/DEEP");
    guard_directory("WORK");
    std::filesystem::current_path(root);
    fuzz::write_file("MX.WLB", library.data(), library.size());
    for (const auto& [name, bytes] : seed_files)
        fuzz::write_file(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Past the stream buffer's 64 KiB, in both forms.
    static const Bytes big = [] {
        Bytes b(70001);
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 131 + i / 977);
        return b;
    }();
    fuzz::write_file("BIG.INT", big.data(), big.size());
    static const std::string big_text = [] {
        std::string t;
        for (int i = 0; t.size() < 70000; ++i)
            t += std::to_string(i % 65536 - 32768) + (i % 7 == 6 ? "\r\n" : " ");
        return t;
    }();
    fuzz::write_file("BIG.ASC", reinterpret_cast<const uint8_t*>(big_text.data()), big_text.size());
    chmod("RO.INT", 0444);
    struct stat st;
    stat("MX.WLB", &st);
    library_device = st.st_dev;
    library_inode = st.st_ino;
}

// Every file of the directory and what it holds.
std::map<std::string, Bytes> directory_contents() {
    std::map<std::string, Bytes> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root, ec))
        if (e.is_regular_file()) files[e.path().string()] = fuzz::read_file(e.path().string());
    return files;
}

// ---- The translation and its plain model ------------------------------------

// Binary to text: "%6d" for each whole 16-bit word, N to a line, each line
// ended by CR LF; the end is seen by the read that finds no whole word,
// which ends its line (an empty one after a whole last record).
Bytes model_text(const Bytes& binary, int n) {
    std::string text;
    size_t at = 0;
    for (bool ended = false; !ended;) {
        for (int i = 0; i < n; ++i) {
            if (binary.size() - at < 2) {
                ended = true;
                break;
            }
            int value = static_cast<int16_t>(binary[at] | binary[at + 1] << 8);
            at += 2;
            char field[8];
            std::snprintf(field, sizeof field, "%6d", value);
            text += field;
        }
        text += "\r\n";
    }
    return Bytes(text.begin(), text.end());
}

// Text to binary over the text as text mode reads it (CR LF one line end,
// a Ctrl-Z its end): N values a record by "%6d" (blanks, tabs and line
// ends skipped, then a sign and digits, six characters at most), each
// written as a little-endian word, then one character skipped. A field
// with no digit or outside -32768..32767 is bad text: none.
std::optional<Bytes> model_binary(const Bytes& raw, int n) {
    std::string text;
    for (size_t i = 0; i < raw.size() && raw[i] != 0x1A; ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) text += static_cast<char>(raw[i]);
    size_t at = 0;
    bool ended = false;
    auto next = [&]() -> int {
        if (at < text.size()) return static_cast<uint8_t>(text[at++]);
        ended = true;
        return -1;
    };
    auto space = [](int c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    auto digit = [](int c) { return c >= '0' && c <= '9'; };
    Bytes binary;
    while (!ended) {
        for (int i = 0; i < n; ++i) {
            int c = next();
            while (space(c)) c = next();
            if (c < 0) return binary;   // only blanks were left
            int width = 6;
            bool negative = false;
            if (c == '-' || c == '+') {
                negative = c == '-';
                --width;
                c = next();
            }
            if (!digit(c)) return std::nullopt;
            long number = 0;
            for (;;) {
                number = number * 10 + (c - '0');
                if (--width == 0) break;
                c = next();
                if (!digit(c)) {
                    if (c >= 0) --at;   // put back
                    break;
                }
            }
            if (negative) number = -number;
            if (number < -32768 || number > 32767) return std::nullopt;
            binary.push_back(static_cast<uint8_t>(number & 0xFF));
            binary.push_back(static_cast<uint8_t>((number >> 8) & 0xFF));
            if (ended) return binary;   // the text ended right after the value
        }
        next();   // the character after the record's last value
    }
    return binary;
}

// The conversion the program ran last, until its output is settled.
struct Conversion {
    std::string output;   // the file written (a hidden new one, or the output itself)
    Bytes expected;       // what the model wrote
    bool good;            // the translation ended well
    bool placed = false;
};
std::optional<Conversion> pending;

std::string path_of(int fd) {
    char link[64], path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// A good conversion's output is in place with the model's bytes.
void settle_conversion() {
    if (pending && pending->good && !pending->placed) {
        bool in_place = std::filesystem::path(pending->output).filename().string()[0] != '.';
        if (!in_place) fail("a good conversion's output was not put in place", pending->output);
        if (fuzz::read_file(pending->output) != pending->expected)
            fail("a file converted in place differs from the plain model", pending->output);
    }
    pending.reset();
}

void check_placed(const std::string& from, const std::string& to) {
    if (!pending || pending->output != from) return;
    if (!pending->good) fail("a conversion that stopped replaced its output", to);
    if (fuzz::read_file(from) != pending->expected) fail("a converted file differs from the plain model", to);
    pending->placed = true;
}

}   // namespace

// The program's call of the translation, seen through the linker
// (-Wl,--wrap with the function's mangled name, fuzz/CMakeLists.txt): the
// input is read before it runs, the model's result set beside its own.
int real_translate(const AppConversion&, DosFile*, DosFile*, app_report_fn, AppBadText*) __asm__(
    "__real__Z13app_translateRK13AppConversionP7DosFileS3_PFvPKcEP10AppBadText");
int checked_translate(
    const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report,
    AppBadText* bad) __asm__("__wrap__Z13app_translateRK13AppConversionP7DosFileS3_PFvPKcEP10AppBadText");

int checked_translate(const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report,
                      AppBadText* bad) {
    settle_conversion();
    Bytes in = fuzz::read_file(path_of(input->fd));
    std::string out = canonical_of(path_of(output->fd).c_str());
    int result = real_translate(c, input, output, report, bad);
    std::optional<Bytes> model = c.to_text ? model_text(in, c.values) : model_binary(in, c.values);
    if ((result == 0) != model.has_value())
        fail(result == 0 ? "the translation took text that the plain model finds bad"
                         : "the translation stopped on text that the plain model takes",
             std::string(in.begin(), in.end()));
    pending = Conversion{out, model ? *model : Bytes{}, result == 0};
    return result;
}

namespace {

// The keys the program reacts to.
const uint16_t program_keys[] = {
    key::enter,        key::escape,       key::space,        key::up,           key::down,
    key::left,         key::right,        key::home,         key::end,          key::page_up,
    key::page_down,    key::f1,           key::tab,          key::backspace,    key::del,
    key::insert,       key::ctrl('y'),    key::ctrl('t'),    key::ctrl('a'),    key::ctrl('f'),
    key::ctrl_left,    key::ctrl_right,   key::ctrl_end,     key::ctrl_enter,   key::of_char('y'),
    key::of_char('n'), key::of_char('1'), key::of_char('2'), key::of_char('3'), key::of_char('4'),
    key::f2,           key::alt('x'),
};
constexpr int key_count = sizeof program_keys / sizeof program_keys[0];

// Pieces of names, typed whole.
const char* const name_pieces[] = {
    "SONG", ".INT", ".ASC", ".PRN", "song",  "RO", "SUB", "EMPTY", "BAD", "MX.WLB",       "*",         "?",
    " ",    ".",    "..",   "PAGE", "lower", "X",  "NEW", "BIG",   "ODD", "longfilename", "with space"};
constexpr int piece_count = sizeof name_pieces / sizeof name_pieces[0];

// Whenever the program waits for input with only the main window open, the
// screen is that window on the cleared screen: blanks in 07h around it, and
// within it the characters it showed the first time (the bar changes only
// attributes). A window that left something behind shows here. Not once the
// library has been written over: the windows are then missing, and messages
// go to the bottom row.
struct MenuScreen {
    bool seen = false;
    std::vector<uint8_t> main_window;
};
MenuScreen menu_screen;

void check_menu_screen(const Sim& sim) {
    if (written.count(root + "/MX.WLB")) return;
    // A step can come in an effect's pause (the program looked at the mouse
    // just before): the screen is then half drawn. Effects run the timer fast.
    if (pc_timer0_count() != 0) return;
    int open = -1, count = 0;
    for (int slot = 0; slot < slot_count; ++slot)
        if (win_col(slot) != -1) {
            ++count;
            open = slot;
        }
    if (count != 1) return;
    int left = win_col(open) - 1, top = win_row(open) - 1, right = left + win_width(open),
        bottom = top + win_height(open);
    std::vector<uint8_t> inside;
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) {
            if (row >= top && row < bottom && column >= left && column < right) {
                inside.push_back(sim.ch(row, column));
            } else if (sim.ch(row, column) != ' ' || sim.attr(row, column) != 0x07) {
                fuzz::fail(
                    "the menu waits with something on the screen outside its window",
                    "row " + std::to_string(row) + ", column " + std::to_string(column) + "\n" + sim.dump());
            }
        }
    if (!menu_screen.seen) {
        menu_screen = {true, inside};
    } else if (inside != menu_screen.main_window) {
        fuzz::fail("the main window's text changed under the menu", sim.dump());
    }
}

// 00h-3Fh a program key; 40h-7Eh typed as it is, but for the separator
// '\'; 7Fh-AFh a mouse move; B0h-BFh buttons; C0h-EFh a name piece; F0h-FFh
// the next step comes a little later (keys ahead of the program).
size_t add_steps(Sim& sim, fuzz::Reader& in) {
    size_t steps = 0;
    bool show = std::getenv("MX_FUZZ_VERBOSE") && std::getenv("MX_FUZZ_VERBOSE")[0] == '2';
    while (!in.done() && steps < max_steps) {
        uint8_t b = in.byte();
        sim.check([&sim, b, show] {
            if (show) std::fprintf(stderr, "before step %02X:\n%s", b, sim.screen().c_str());
            check_menu_screen(sim);
        });
        ++steps;
        if (b < 0x40) {
            sim.key(program_keys[b % key_count]);
        } else if (b < 0x7F) {
            sim.key(key::of_char(b == '\\' ? '_' : b));
        } else if (b < 0xB0) {
            int m = b - 0x7F;
            static const int moves[][2] = {{8, 0},  {-8, 0},  {0, 16},  {0, -16},
                                           {64, 0}, {-64, 0}, {0, 100}, {0, -100}};
            sim.mouse_move(moves[m % 8][0] * (1 + m / 8), moves[m % 8][1] * (1 + m / 8));
        } else if (b < 0xC0) {
            static const uint16_t buttons[] = {1, 0, 2, 0, 4, 0, 3, 0, 1, 2, 7, 0, 0, 0, 5, 6};
            sim.mouse_buttons(buttons[b - 0xB0]);
        } else if (b < 0xF0) {
            sim.type(name_pieces[(b - 0xC0) % piece_count]);
        } else {
            sim.after(0.01 * (b - 0xEF));
        }
    }
    sim.mouse_buttons(0);
    for (int i = 0; i < 40; ++i) sim.key(key::escape);
    return steps;
}

bool screen_blank(const Sim& sim) {
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            if (sim.ch(row, column) != ' ' || sim.attr(row, column) != 0x07) return false;
    return true;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4 * max_steps) return 0;
    fuzz::scratch();
    fuzz::Reader in{data, size};
    uint8_t config = in.byte();
    static const PcAdapter adapters[] = {PcAdapter::ega, PcAdapter::cga, PcAdapter::monochrome,
                                         PcAdapter::ega};
    PcConfig pc{adapters[config & 3], (config & 4) == 0, static_cast<uint32_t>(config >> 3) * 49000u};

    end_guard();
    make_directory();
    menu_screen = {};
    pending.reset();
    on_rename = check_placed;
    std::map<std::string, Bytes> before = directory_contents();
    unsetenv("MELODAX");

    int status = -1;
    bool ended = true;
    {
        Sim sim(pc);
        runtime_reset();
        app_reset();
        size_t steps = add_steps(sim, in);
        sim.set_stuck_after(5);
        sim.set_time_limit(600 + 5.0 * static_cast<double>(steps));
        try {
            status = sim.run(app_main);
        } catch (const SimStuck& stuck) {
            std::string why = stuck.what();
            // Waiting once every Escape is taken is where the script ends.
            if (!sim.script_done() || why.find("waiting for input") == std::string::npos)
                fuzz::fail("the program hung", why);
            ended = false;
        }
        if (ended) {
            if (status != 0)
                fuzz::fail("the program ended with a status other than 0",
                           std::to_string(status) + "\n" + sim.dump());
            if (!screen_blank(sim)) fuzz::fail("the program ended on a screen that is not blank", sim.dump());
            if (bios_cursor_shape() & 0x2000) fuzz::fail("the program ended with the cursor hidden");
            if (store_free_space() != store_size)
                fuzz::fail("the program ended with windows still in the store");
        }
        // MX_FUZZ_VERBOSE=1: what the run came to, to see what a seed reaches.
        if (std::getenv("MX_FUZZ_VERBOSE")) {
            std::fprintf(stderr, "steps %zu, %.1f s, %s %d, written:", steps, sim.seconds(),
                         ended ? "status" : "waiting at the end", status);
            for (const std::string& w : written) std::fprintf(stderr, " %s", w.c_str() + root.size());
            std::fprintf(stderr, "\n%s", sim.screen().c_str());
        }
        runtime_reset();
        app_reset();
    }
    settle_conversion();

    std::string cwd = canonical_of(".");
    if (!inside(cwd)) fuzz::fail("the program left its directory", cwd);
    for (const auto& [name, bytes] : before)
        if (!written.count(name) && fuzz::read_file(name) != bytes)
            fuzz::fail("a file the program did not create or empty changed", name);
    end_guard();
    fuzz::clear_scratch();
    return 0;
}
