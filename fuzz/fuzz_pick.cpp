// The file pick list over a directory the input fills (up to 300 names, any
// bytes a Linux name may hold, files and subdirectories), driven by any keys
// and mouse actions, with any box place, margin and rows.
//
// Input: flags (directories listed, many names, mouse, pattern), the box's
// place, margin and rows; the names (a count, then each: kind and length,
// bytes); then the steps. The steps end with Escapes; file_pick runs again
// while steps remain.
//
// Each call returns the pattern (nothing shown), the empty text, or the name
// of a file of the current directory that matches; the screen is what it was
// before, the store is empty again, and the current directory stays in the
// scratch directory.
#define MX_FUZZ_OPTIONS "-len_control=5"

#include <dirent.h>
#include <strings.h>

#include "fuzz/fuzz_support.h"
#include "fuzz/host_guard.h"
#include "mxwin.h"
#include "platform/keys.h"
#include "platform/sim/sim.h"

namespace {

constexpr size_t max_steps = 600;

const char* const patterns[] = {"*.INT", "*.*", "*.ASC", "S*.?NT", "*", "*.", "????????.???", "[*.INT"};
constexpr int pattern_count = sizeof patterns / sizeof patterns[0];

// Bytes a name is made of: what DOS takes, what it does not, lower case.
char name_byte(uint8_t b) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-~$ +;[]=,!\x80\xE1\x01";
    return alphabet[b % (sizeof alphabet - 1)];
}

// The names of this run, made in the current directory; what they were is
// kept so that they can go again.
std::vector<std::string> make_names(fuzz::Reader& in) {
    std::vector<std::string> made;
    int count = in.byte() % 24;
    for (int i = 0; i < count && !in.done(); ++i) {
        uint8_t kind = in.byte();
        int length = 1 + kind % 14;
        std::string name;
        for (int k = 0; k < length; ++k) name += name_byte(in.byte());
        if (name == "." || name == ".." || std::filesystem::exists(name)) continue;
        std::error_code ec;
        if (kind & 0x80)
            std::filesystem::create_directory(name, ec);
        else if (FILE* f = std::fopen(name.c_str(), "wb"))
            std::fclose(f);
        made.push_back(name);
    }
    return made;
}

// 300 files, made once: a directory with more than the list's 255 entries.
const std::filesystem::path& many_directory() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = fuzz::scratch() / "MANY";
        std::filesystem::create_directories(d);
        for (int i = 0; i < 300; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%03d.%s", (i * 37) % 300, i % 3 ? "INT" : "ASC");
            fuzz::write_file((d / name).string(), reinterpret_cast<const uint8_t*>("x"), 1);
        }
        return d;
    }();
    return dir;
}

const uint16_t pick_keys[] = {
    key::enter, key::escape, key::space, key::up,    key::down, key::page_up, key::page_down,
    key::home,  key::end,    key::left,  key::right, key::tab,  key::f1,      key::ctrl_enter,
};
constexpr int key_count = sizeof pick_keys / sizeof pick_keys[0];

// 00h-1Fh a key; 20h-7Eh typed; 7Fh-AFh a mouse move; B0h-BFh buttons;
// C0h and above: the next step a little later.
void add_steps(Sim& sim, fuzz::Reader& in) {
    size_t steps = 0;
    while (!in.done() && steps++ < max_steps) {
        uint8_t b = in.byte();
        if (b < 0x20) {
            sim.key(pick_keys[b % key_count]);
        } else if (b < 0x7F) {
            sim.key(key::of_char(b));
        } else if (b < 0xB0) {
            static const int moves[][2] = {{8, 0}, {-8, 0}, {0, 16}, {0, -16}, {0, 64}, {0, -64}};
            int m = b - 0x7F;
            sim.mouse_move(moves[m % 6][0] * (1 + m / 6), moves[m % 6][1] * (1 + m / 6));
        } else if (b < 0xC0) {
            static const uint16_t buttons[] = {1, 0, 2, 0, 4, 0, 3, 0, 1, 1, 0, 2, 5, 0, 6, 0};
            sim.mouse_buttons(buttons[b - 0xB0]);
        } else {
            sim.after(0.02 * (b - 0xBF));
        }
    }
    sim.mouse_buttons(0);
    for (int i = 0; i < 8; ++i) sim.key(key::escape);
}

// A file of the current directory, as DOS names it (case aside).
bool names_a_file(const char* name) {
    DIR* dir = opendir(".");
    if (!dir) return false;
    bool found = false;
    while (dirent* e = readdir(dir))
        if (strcasecmp(e->d_name, name) == 0 && std::filesystem::is_regular_file(e->d_name)) found = true;
    closedir(dir);
    return found;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > 4000) return 0;
    fuzz::Reader in{data, size};
    uint8_t flags = in.byte(), place = in.byte(), margin = in.byte() % 6, rows = 1 + in.byte() % 24;
    int left = 1 + place % 70, top = 1 + place / 70 * 5 + place % 3;
    const char* pattern = patterns[(flags >> 3) % pattern_count];

    fuzz::end_guard();
    std::filesystem::path home = fuzz::scratch() / "HOME";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    std::filesystem::path where = flags & 2 ? many_directory() : home;
    fuzz::guard_directory(where.string());
    std::filesystem::current_path(where);
    std::vector<std::string> made = make_names(in);

    {
        Sim sim(PcConfig{PcAdapter::ega, (flags & 4) != 0});
        sim.set_stuck_after(2);
        runtime_reset();
        if (flags & 4) mouse_init();
        add_steps(sim, in);
        int calls = 0;
        try {
            do {
                fuzz::fill_screen_pattern(static_cast<uint8_t>(calls));
                std::vector<uint8_t> before = fuzz::screen_cells();
                const char* got = file_pick(left, top, margin, rows, 0x70, 0x07, flags & 1, pattern);
                std::string result = got ? got : "<null>";
                std::string diff = fuzz::screen_difference(before, fuzz::screen_cells());
                if (!diff.empty()) fuzz::fail("the pick list left the screen changed", diff);
                if (store_free_space() != store_size) fuzz::fail("the pick list kept its room in the store");
                if (result != pattern && !result.empty() &&
                    (result.size() > 12 || !names_a_file(result.c_str())))
                    fuzz::fail("the pick list chose what is no file here", result);
                if (!fuzz::inside(fuzz::canonical_of("."))) fuzz::fail("the pick list left its directory");
                if (result == pattern) break;   // nothing shown: nothing more will be
                // A list of 300 is sorted (bubble sort) at every call: a few calls.
            } while (!sim.script_done() && ++calls < (flags & 2 ? 3 : 20));
        } catch (const SimStuck& stuck) {
            fuzz::fail("the pick list kept waiting after the last Escape", stuck.what());
        }
        runtime_reset();
    }
    fuzz::end_guard();
    std::filesystem::current_path(where);
    for (const std::string& name : made) std::filesystem::remove_all(name);
    return 0;
}
