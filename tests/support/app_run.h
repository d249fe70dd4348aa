// Scenario helpers: the converter run on the simulator in a scratch
// directory of its own, with the program's window library beside it.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/sim/sim.h"

// A fresh directory under /tmp that is the process's current directory for
// the helper's lifetime; removed with everything in it afterwards.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
    std::string previous_;
};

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
    ScratchDir dir;
    Sim sim;
};
