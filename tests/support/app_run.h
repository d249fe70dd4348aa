// Scenario helpers: the converter run on the simulator in a scratch
// directory of its own, with the program's window library beside it.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/sim/sim.h"
#include "tests/support/scratch_dir.h"

// Files of the scratch directory (names relative to the current directory).
void write_file(const std::string& name, std::string_view bytes);
std::string read_file(const std::string& name);
bool file_exists(const std::string& name);
void make_read_only(const std::string& name);
// 16-bit values as the bytes of a binary file (little-endian).
std::string words(std::initializer_list<int> values);

// Where text stands on the screen (CP437 bytes of video memory): the
// 0-based column on 0-based `row`, or -1; anywhere on the screen.
int find_on_row(const Sim& sim, int row, std::string_view text);
bool on_screen(const Sim& sim, std::string_view text);
// The 0-based row that holds `text`, or -1.
int row_of(const Sim& sim, std::string_view text);

// The window library the build makes (build/MX.WLB).
std::string window_library_path();
// A fresh runtime and application, MELODAX unset, and MX.WLB copied into
// the current directory (when `with_library`).
void app_fresh_start(bool with_library = true);

// The program on the simulator: a fresh machine, runtime and application,
// in a scratch directory holding MX.WLB, with MELODAX unset (so the
// current directory is the installation's). Script `sim`, then run().
struct AppRun {
    explicit AppRun(const PcConfig& config = {}, bool with_library = true);
    ~AppRun();
    int run();   // app_main's status
    // app_main's status, or -1 with a test failure (and the screen) when the
    // program waits for input the script never gives.
    int run_reporting_stuck();
    ScratchDir dir;
    Sim sim;
};
