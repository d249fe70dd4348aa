// Scenario helpers: files of the scratch directory, text found on the
// simulated screen, and the program started fresh on its window library.
#include "tests/support/app_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/app.h"
#include "mxwin.h"

// Runs the whole program on a simulated PC and reads back what it left in files and on the screen.
// Constructing an AppRun resets the runtime and application state, and its destructor resets them
// again, so one test's state doesn't reach the next. Names are relative to the current directory,
// so that must be the scratch directory before an AppRun copies the library in.
void write_file(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream failed through the write, so one check covers both.
    if (!out) throw std::runtime_error("cannot write " + name);
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    // Tells a missing file from an empty one, which gives "".
    if (!in) return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool file_exists(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0;
}

void make_read_only(const std::string& name) { chmod(name.c_str(), 0444); }

// Returns the leftmost 0-based column: five characters are last tried at column 75, and empty text
// matches at 0.
int find_on_row(const Sim& sim, int row, std::string_view text) {
    for (int column = 0; column + static_cast<int>(text.size()) <= 80; ++column) {
        size_t i = 0;
        // The cast makes a byte such as 0xC4 compare as 196, not -60 where char is signed.
        while (i < text.size() && sim.ch(row, column + static_cast<int>(i)) == static_cast<uint8_t>(text[i]))
            ++i;
        if (i == text.size()) return column;
    }
    return -1;
}

int row_of(const Sim& sim, std::string_view text) {
    for (int row = 0; row < 25; ++row)
        if (find_on_row(sim, row, text) != -1) return row;
    return -1;
}

bool on_screen(const Sim& sim, std::string_view text) { return row_of(sim, text) != -1; }

std::string window_library_path() {
    const char* dir = std::getenv("MX_BINARY_DIR");
    return std::string(dir != nullptr ? dir : MX_BINARY_DIR) + "/MX.WLB";
}

void app_fresh_start(bool with_library) {
    unsetenv("MELODAX");
    runtime_reset();
    app_reset();
    if (with_library)
        std::filesystem::copy_file(window_library_path(), "MX.WLB",
                                   std::filesystem::copy_options::overwrite_existing);
}

AppRun::AppRun(const PcConfig& config, bool with_library) : sim(config) { app_fresh_start(with_library); }

AppRun::~AppRun() {
    runtime_reset();
    app_reset();
}

int AppRun::run() { return sim.run(app_main); }

int AppRun::run_reporting_stuck() {
    try {
        return run();
    } catch (const SimStuck& stuck) {
        // Records a non-fatal failure, so the caller's later checks still run.
        ADD_FAILURE() << stuck.what();
        return -1;
    }
}

// Packs each value's low 16 bits, low byte first: 0x1234 gives 34 12, and -1 gives FF FF.
std::string words(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    }
    return s;
}
