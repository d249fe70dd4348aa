// wlbuild's reading of a window source, on any text. The input is the
// source itself.
//  - refused: the message names the file and a line of the text;
//  - taken: the window is what a source may give (a name of 1 to 8
//    characters as the library holds it, an image on the 80 x 25 screen,
//    its cells, raw only for a full screen); its source, written with a
//    legend and with hex attributes, reads back as the same window; its
//    record is valid and gives back the same window.
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/wlbuild/window_file.h"
#include "tools/wlbuild/window_source.h"
#include "winlib/store/screen_record.h"

namespace {

const std::string file = "fuzz.win.txt";

bool same_window(const Window& a, const Window& b) {
    return a.name == b.name && a.column == b.column && a.row == b.row && a.width == b.width &&
           a.height == b.height && a.cells == b.cells;
}

void check_refusal(const std::string& text, const std::string& error) {
    if (error.compare(0, file.size() + 1, file + ":") != 0) fuzz::fail("the message names no file", error);
    size_t digits = file.size() + 1, end = digits;
    while (end < error.size() && error[end] >= '0' && error[end] <= '9') ++end;
    if (end == digits || error.compare(end, 2, ": ") != 0) fuzz::fail("the message names no line", error);
    size_t line = std::stoul(error.substr(digits, end - digits));
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    if (!text.empty() && text.back() != '\n') ++lines;
    if (line > lines || (line == 0 && lines > 0))
        fuzz::fail("the message names a line the text lacks", error);
}

void check_window(const Window& window) {
    std::string normal, error;
    if (!normal_window_name(window.name, normal, error) || normal != window.name)
        fuzz::fail("a name the library cannot hold", window.name);
    if (window.width < 1 || window.width > 80 || window.height < 1 || window.height > 25 ||
        window.column < 0 || window.row < 0 || window.column + window.width > 80 ||
        window.row + window.height > 25)
        fuzz::fail("a window that does not lie on the screen", window.name);
    if (window.cells.size() != static_cast<size_t>(2 * window.width * window.height))
        fuzz::fail("cells that are not the window's", window.name);
    if (window.raw && window.width * window.height != max_image_cells)
        fuzz::fail("a raw window that is not a full screen", window.name);
}

void check_source_again(const Window& window, bool hex) {
    std::string again = format_source(window, hex), error;
    Window read;
    if (!parse_source(again, file, read, error))
        fuzz::fail(
            hex ? "the window's source (hex) does not read back" : "the window's source does not read back",
            error + "\n" + again);
    if (!same_window(window, read) || read.raw != window.raw)
        fuzz::fail(hex ? "the window's source (hex) reads back as another window"
                       : "the window's source reads back as another window",
                   again);
}

void check_record(const Window& window) {
    Bytes record;
    std::string error;
    if (!record_of(window, record, error)) fuzz::fail("a window that makes no record", error);
    if (!record_is_valid(record.data(), static_cast<int>(record.size()), true))
        fuzz::fail("the window's record is not valid", window.name);
    Window back;
    if (!window_of(record.data(), record.size(), true, window.name, back, error))
        fuzz::fail("the window's record gives no window", error);
    if (!same_window(window, back)) fuzz::fail("the window's record gives another window", window.name);
    if (back.raw && !window.raw) fuzz::fail("an encoded window came back raw", window.name);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Window window;
    std::string error;
    if (!parse_source(text, file, window, error)) {
        check_refusal(text, error);
        return 0;
    }
    check_window(window);
    check_source_again(window, false);
    check_source_again(window, true);
    check_record(window);
    return 0;
}
