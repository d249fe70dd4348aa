// wlbuild: window sources into a window library or a window file, and
// libraries and window files back into text.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tools/wlbuild/window_file.h"
#include "tools/wlbuild/window_source.h"

namespace {

// The command name and its argument count pick one function, and each function runs its own chain.
// Sources pass through load_source into a Window and on into a record or a library, while existing
// files are read whole and turned back into Windows. Steps report failure by returning false and
// filling an error string, so the || chains stop at the first failure with its message intact. The
// exit status is 0 for success, 1 for a failed command and 2 for a command line that does not fit
// the usage.
const char usage[] =
    "usage: wlbuild build OUT.WLB SOURCE...\n"
    "       wlbuild win OUT.WIN SOURCE\n"
    "       wlbuild list FILE.WLB\n"
    "       wlbuild show [--color] FILE [NAME]\n"
    "       wlbuild extract FILE.WLB DIR\n";

// Returns 1 so that a caller can end with it directly, or keep it as its status and go on with the
// next entry.
int fail(const std::string& message) {
    std::fprintf(stderr, "wlbuild: %s\n", message.c_str());
    return 1;
}

bool load_source(const std::string& path, Window& window, std::string& error) {
    Bytes bytes;
    if (!read_file(path, bytes, error)) return false;
    return parse_source(std::string(bytes.begin(), bytes.end()), path, window, error);
}

// Every source is parsed before the output is written, so a bad one ends the command with the
// output file untouched.
int build(const std::string& out, const std::vector<std::string>& sources) {
    std::vector<Window> windows;
    std::string error;
    for (const std::string& path : sources) {
        Window window;
        if (!load_source(path, window, error)) return fail(error);
        windows.push_back(window);
    }
    Bytes library;
    if (!library_of(windows, library, error) || !write_file(out, library, error)) return fail(error);
    return 0;
}

int win(const std::string& out, const std::string& source) {
    Window window;
    Bytes record;
    std::string error;
    // The order matters: each call fills what the next one reads, and a failure skips the write.
    if (!load_source(source, window, error) || !record_of(window, record, error) ||
        !write_file(out, record, error))
        return fail(error);
    return 0;
}

int list(const std::string& path) {
    Bytes library;
    std::vector<LibraryEntry> entries;
    std::string error;
    if (!read_file(path, library, error)) return fail(error);
    if (!directory_of(library, entries, error)) return fail(path + ": " + error);
    // A bad directory ends the listing, but a bad member is only reported and skipped; the status
    // then stays 1 even if later members are good.
    int status = 0;
    for (const LibraryEntry& entry : entries) {
        Window window;
        if (!member_window(library, entry, window, error)) {
            status = fail(path + ": " + error);
            continue;
        }
        // The last column is a 16-bit number, low byte first: bytes 34h 02h give 0234h, printed as
        // 564.
        const uint8_t* record = library.data() + entry.offset;
        std::printf("%-8s %8u %3d %3d %3d %3d %5d\n", entry.name.c_str(), entry.offset, window.column,
                    window.row, window.width, window.height, record[1] | record[2] << 8);
    }
    return status;
}

// PC colour numbers have red and blue the other way round from ANSI's.
int ansi_colour(int pc) { return (pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2; }

// Each row starts its colours afresh and ends with a reset, so that a
// terminal's own colours never bleed into the window or out of it.
void show_colour(const Window& window) {
    for (int r = 0; r < window.height; ++r) {
        std::string line;
        // No attribute byte equals -1, so the first cell of each row sends its colours; after that
        // only a change does.
        int current = -1;
        for (int c = 0; c < window.width; ++c) {
            // A cell takes two bytes: at width 36, row 1, column 2 starts at 2 * (36 + 2) = 76,
            // with its attribute at 77.
            size_t at = static_cast<size_t>(2 * (r * window.width + c));
            int attribute = window.cells[at + 1];
            if (attribute != current) {
                int fg = attribute & 0x0F, bg = attribute >> 4 & 0x0F;
                char sgr[32];
                // Attribute 1Fh has foreground 15 and background 1, which gives 97 and 44. Bit 7
                // selects a bright background here, not blinking.
                std::snprintf(sgr, sizeof sgr, "\x1b[%d;%dm", (fg & 8 ? 90 : 30) + ansi_colour(fg & 7),
                              (bg & 8 ? 100 : 40) + ansi_colour(bg & 7));
                line += sgr;
                current = attribute;
            }
            char utf8[4];
            line.append(utf8, static_cast<size_t>(cp437_utf8(window.cells[at], utf8)));
        }
        std::printf("%s\x1b[0m\n", line.c_str());
    }
}

// What finding a window to show came to: a library named without a window
// is a wrong command line, not a bad file.
enum class Found { window, failed, no_name };

// The window of a library member or of a window file.
Found find_window(const std::string& path, const std::string& name, Window& window, std::string& error) {
    Bytes bytes;
    if (!read_file(path, bytes, error)) return Found::failed;
    // A first byte of 3 selects the window file path; the test for empty input must come first.
    if (!bytes.empty() && bytes[0] == 3) {
        std::string base = std::filesystem::path(path).stem().string(), normal;
        if (!normal_window_name(base.substr(0, 8), normal, error)) normal = "WINDOW";
        return window_of(bytes.data(), bytes.size(), true, normal, window, error) ? Found::window
                                                                                  : Found::failed;
    }
    std::vector<LibraryEntry> entries;
    if (!directory_of(bytes, entries, error)) {
        error = path + ": neither a window library nor a window file";
        return Found::failed;
    }
    std::string wanted;
    // Asked only once the directory has been read, so a file of neither kind is reported as such
    // even without a name.
    if (name.empty()) {
        error = path + ": name the window to show";
        return Found::no_name;
    }
    // Only a-z are raised and no character is refused, so an odd member name can still be looked
    // up. The cut to 8 makes "mainmenu2" find MAINMENU; with duplicates the first entry wins.
    for (char c : name.substr(0, 8)) wanted += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    for (const LibraryEntry& entry : entries)
        if (entry.name == wanted)
            return member_window(bytes, entry, window, error) ? Found::window : Found::failed;
    error = path + ": no window " + wanted;
    return Found::failed;
}

int show(const std::vector<std::string>& args) {
    bool colour = !args.empty() && args[0] == "--color";
    // Index of FILE: the option counts only as the first argument, and at most one NAME may follow
    // FILE.
    size_t first = colour ? 1 : 0;
    if (args.size() < first + 1 || args.size() > first + 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    Window window;
    std::string error;
    Found found = find_window(args[first], args.size() > first + 1 ? args[first + 1] : "", window, error);
    if (found == Found::no_name) {
        fail(error);
        std::fputs(usage, stderr);
        return 2;
    }
    if (found == Found::failed) return fail(error);
    if (colour) {
        show_colour(window);
    } else {
        std::fputs(format_source(window, true).c_str(), stdout);
    }
    return 0;
}

int extract(const std::string& path, const std::string& dir) {
    Bytes library;
    std::vector<LibraryEntry> entries;
    std::string error;
    if (!read_file(path, library, error)) return fail(error);
    if (!directory_of(library, entries, error)) return fail(path + ": " + error);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    int status = 0;
    std::vector<Window> rebuilt;
    for (const LibraryEntry& entry : entries) {
        Window window, again;
        std::string normal;
        // An unusable member is skipped and leaves status 1, whereas a failed write or parse below
        // ends the command.
        if (!member_window(library, entry, window, error) || !normal_window_name(entry.name, normal, error)) {
            status = fail(path + ": " + error);
            continue;
        }
        std::string file_name = normal;
        for (char& c : file_name) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        std::string target = (std::filesystem::path(dir) / (file_name + ".win.txt")).string();
        std::string text = format_source(window, false);
        Bytes bytes(text.begin(), text.end());
        if (!write_file(target, bytes, error)) return fail(error);
        // Parsing the text just written gives the Window that a later build would get from it, so
        // the comparison below covers the text format too.
        if (!parse_source(text, target, again, error)) return fail(error);
        rebuilt.push_back(again);
    }
    Bytes same;
    // Compared only when no member was skipped, since a shorter list could not stand for the whole
    // library. A difference is just a notice: the status stays 0.
    if (status == 0 && (!library_of(rebuilt, same, error) || same != library))
        std::fprintf(stderr,
                     "wlbuild: %s: building these sources gives a file that differs from it"
                     " (its layout or encoding is not the one wlbuild makes)\n",
                     path.c_str());
    return status;
}

}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string command = args.empty() ? "" : args[0];
    if (!args.empty()) args.erase(args.begin());
    if (command == "build" && args.size() >= 1) return build(args[0], {args.begin() + 1, args.end()});
    if (command == "win" && args.size() == 2) return win(args[0], args[1]);
    if (command == "list" && args.size() == 1) return list(args[0]);
    // Passed on without a count test, because show checks its optional arguments itself.
    if (command == "show") return show(args);
    if (command == "extract" && args.size() == 2) return extract(args[0], args[1]);
    std::fputs(usage, stderr);
    return 2;
}
