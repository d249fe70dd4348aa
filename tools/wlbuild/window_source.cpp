// Reading and writing window sources.
#include "tools/wlbuild/window_source.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "platform/cp437.h"

namespace {

constexpr uint32_t null_symbol = 0x2400;   // stands for the character 00h, which shows as a blank
// Legend characters that extract hands out, in order.
const std::string legend_alphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!\"$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

// Takes lines ending in LF or CR LF. A newline at the very end adds no empty line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        // A '#' starts a comment only at the beginning of a word: "a#b" is an ordinary word. A
        // line with nothing but a comment gives no words, like a blank one.
        if (word[0] == '#') break;
        words.push_back(word);
    }
    return words;
}

// The whole word must be a number from 0 to 65535; on failure value keeps what it had.
bool to_int(const std::string& word, int& value, int base = 10) {
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, base);
    if (word.empty() || *end || v < 0 || v > 0xFFFF) return false;
    value = static_cast<int>(v);
    return true;
}

// One line of UTF-8 as PC characters.
bool decode_cells(const std::string& line, std::vector<uint8_t>& codes, std::string& why) {
    for (size_t i = 0; i < line.size();) {
        uint8_t b = static_cast<uint8_t>(line[i]);
        // The lead byte tells how many bytes follow. A continuation byte standing alone, 80h to
        // BFh, gives -1, as does F8h and above.
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        // The second test catches a character cut off by the end of the line, before the loop
        // below reads past it.
        if (extra < 0 || i + static_cast<size_t>(extra) >= line.size()) {
            why = "not UTF-8";
            return false;
        }
        // The mask keeps the lead byte's own bits: 1Fh, 0Fh or 07h for one, two or three further
        // bytes. E2 90 80 gives 2, then 90h, then 2400h, the symbol for character 00h.
        uint32_t u = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            uint8_t c = static_cast<uint8_t>(line[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                why = "not UTF-8";
                return false;
            }
            u = u << 6 | (c & 0x3F);
        }
        i += static_cast<size_t>(extra) + 1;
        // The null symbol is tested before the table is asked, since format_source writes it for
        // character 00h.
        int code = u == null_symbol ? 0 : cp437_from_unicode(u, true);
        if (code < 0) {
            char text[64];
            std::snprintf(text, sizeof text, "U+%04X is no PC character", u);
            why = text;
            return false;
        }
        codes.push_back(static_cast<uint8_t>(code));
    }
    return true;
}

// The digit's value, in either case, or -1.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}

// Turns letters into capitals, so names that differ only in case become the same window. On
// failure normal may hold part of the name.
bool normal_window_name(const std::string& name, std::string& normal, std::string& error) {
    normal.clear();
    for (char c : name) {
        // '.', ':' and '\' would make it a file name to the loader.
        if (c <= ' ' || c > '~' || c == '.' || c == ':' || c == '\\' || c == '/') {
            error = "window name \"" + name + "\": only printable characters, no '.', ':', '\\' or '/'";
            return false;
        }
        normal += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    // 8 characters is what a name field in a library directory holds.
    if (normal.empty() || normal.size() > 8) {
        error = "window name \"" + name + "\": 1 to 8 characters";
        return false;
    }
    return true;
}

// Reads the source in three parts: a header of keyword lines in any order, then height cell rows,
// then height attribute rows. Window is filled along the way, so after a failure it holds only
// part of the source. A position is a line index from 0.
bool parse_source(const std::string& text, const std::string& file, Window& window, std::string& error) {
    std::vector<std::string> lines = split_lines(text);
    size_t at = 0;
    // Turns the index into a line number from 1 and returns false, so that a mistake can be
    // reported and the function left in one statement.
    auto fail = [&](size_t line, const std::string& what) {
        error = file + ":" + std::to_string(line + 1) + ": " + what;
        return false;
    };
    std::map<char, int> legend;
    bool have_name = false, have_at = false, have_size = false;
    window = Window{};

    // The header, up to "cells".
    for (;; ++at) {
        if (at == lines.size()) return fail(at - 1, "no \"cells\" section");
        std::vector<std::string> w = words_of(lines[at]);
        if (w.empty()) continue;
        // From here on lines are read by position and not by keyword, so "cells" has to end the
        // header.
        if (w[0] == "cells" && w.size() == 1) break;
        if (w[0] == "window" && w.size() == 2) {
            // fail gets error as its own text. That works because the new message is put together
            // in full before it is assigned.
            if (!normal_window_name(w[1], window.name, error)) return fail(at, error);
            have_name = true;
        } else if (w[0] == "at" && w.size() == 3) {
            if (!to_int(w[1], window.column) || !to_int(w[2], window.row) || window.column > 79 ||
                window.row > 24)
                return fail(at, "\"at COLUMN ROW\": column 0 to 79, row 0 to 24");
            have_at = true;
        } else if (w[0] == "size" && w.size() == 3) {
            if (!to_int(w[1], window.width) || !to_int(w[2], window.height) || window.width < 1 ||
                window.width > 80 || window.height < 1 || window.height > 25)
                return fail(at, "\"size WIDTH HEIGHT\": width 1 to 80, height 1 to 25");
            have_size = true;
        } else if (w[0] == "legend" && w.size() == 3 && w[1].size() == 1) {
            int attribute;
            // At most two digits, so "007" is refused although its value would fit.
            if (!to_int(w[2], attribute, 16) || attribute > 0xFF || w[2].size() > 2)
                return fail(at, "\"legend CHARACTER HEX\": an attribute 00 to FF");
            if (legend.count(w[1][0]))
                return fail(at, std::string("legend character ") + w[1][0] + " given twice");
            legend[w[1][0]] = attribute;
        } else if (w[0] == "encoding" && w.size() == 2 && (w[1] == "raw" || w[1] == "encoded")) {
            window.raw = w[1] == "raw";
        } else {
            return fail(at, "expected window, at, size, legend, encoding or cells");
        }
    }
    if (!have_name || !have_at || !have_size)
        return fail(at, "\"window\", \"at\" and \"size\" come before \"cells\"");
    // Each value was in range alone, but the sum must be too: column 70 with width 10 just reaches
    // the edge at 80, width 11 does not.
    if (window.column + window.width > 80 || window.row + window.height > 25)
        return fail(at, "the window does not lie on the 80 x 25 screen");
    // 2000 cells are the full 80 x 25. record_of has no raw form for anything smaller.
    if (window.raw && window.width * window.height != 2000) return fail(at, "only a full screen can be raw");

    int n = window.width * window.height;
    // The cell in row r and column c has its character at 2 * (r * width + c) and its attribute
    // one byte later. With width 10, row 2 and column 3 it is cell 23, at bytes 46 and 47.
    window.cells.assign(static_cast<size_t>(2 * n), 0);
    for (int r = 0; r < window.height; ++r) {
        size_t line = at + 1 + static_cast<size_t>(r);
        // The message points at the last line there is, as the row wanted does not exist.
        if (line >= lines.size()) return fail(lines.size() - 1, "fewer cell rows than the height");
        std::vector<uint8_t> codes;
        std::string why;
        std::vector<std::string> w = words_of(lines[line]);
        // Cell rows are decoded from the whole line: a '#' or an empty line here is content, not a
        // comment. The result is looked at only after the test for a misplaced "attributes" line,
        // whose message says more. That word has 10 characters, so the test catches it for widths
        // up to 9; in a wider window it is taken as cells.
        bool decoded = decode_cells(lines[line], codes, why);
        // The "attributes" line where a cell row should be: a row that holds
        // more cells than the width (a short window) cannot be a cell row.
        if (!w.empty() && w[0] == "attributes" && codes.size() > static_cast<size_t>(window.width))
            return fail(line, "fewer cell rows than the height");
        if (!decoded) return fail(line, why);
        if (codes.size() > static_cast<size_t>(window.width)) return fail(line, "more cells than the width");
        // A short row is filled with blanks, so trailing spaces lost in an editor do no harm.
        codes.resize(static_cast<size_t>(window.width), ' ');
        for (int c = 0; c < window.width; ++c)
            window.cells[static_cast<size_t>(2 * (r * window.width + c))] = codes[static_cast<size_t>(c)];
    }
    at += 1 + static_cast<size_t>(window.height);

    while (at < lines.size() && words_of(lines[at]).empty()) ++at;
    // Blank and comment lines were skipped above; at the end of the text the empty list leads to
    // the error below.
    std::vector<std::string> w = at < lines.size() ? words_of(lines[at]) : std::vector<std::string>{};
    bool hex = w.size() == 2 && w[0] == "attributes" && w[1] == "hex";
    if (!hex && !(w.size() == 1 && w[0] == "attributes"))
        return fail(at < lines.size() ? at : lines.size() - 1, "expected \"attributes\" after the cells");
    // The rows follow the "attributes" line directly, with no blank or comment lines between them.
    for (int r = 0; r < window.height; ++r) {
        size_t line = at + 1 + static_cast<size_t>(r);
        if (line >= lines.size()) return fail(lines.size() - 1, "fewer attribute rows than the height");
        const std::string& row_text = lines[line];
        size_t want = static_cast<size_t>(window.width) * (hex ? 2 : 1);
        // Unlike cell rows these are not padded, as there is no attribute to assume for a missing
        // one. A window 80 wide needs 80 characters, or 160 in hex.
        if (row_text.size() != want)
            return fail(line, "an attribute row holds " + std::to_string(want) + " characters");
        for (int c = 0; c < window.width; ++c) {
            int attribute;
            if (hex) {
                int high = hex_digit(row_text[static_cast<size_t>(2 * c)]),
                    low = hex_digit(row_text[static_cast<size_t>(2 * c + 1)]);
                if (high < 0 || low < 0) return fail(line, "not a hex digit");
                // The first digit is the high half: "1F" gives 1Fh.
                attribute = high << 4 | low;
            } else {
                // Every character used must have its legend line; there is no default attribute.
                auto found = legend.find(row_text[static_cast<size_t>(c)]);
                if (found == legend.end())
                    return fail(
                        line, std::string("'") + row_text[static_cast<size_t>(c)] + "' is not in the legend");
                attribute = found->second;
            }
            window.cells[static_cast<size_t>(2 * (r * window.width + c) + 1)] =
                static_cast<uint8_t>(attribute);
        }
    }
    // Blank and comment lines may still come. Anything else, such as a row too many, means that
    // the height is wrong.
    for (at += 1 + static_cast<size_t>(window.height); at < lines.size(); ++at)
        if (!words_of(lines[at]).empty()) return fail(at, "nothing may follow the attribute rows");
    return true;
}

// Writes what parse_source reads. The attributes are gone through twice: first to collect the
// different ones for the legend, which stands ahead of the cells, then to write the rows.
std::string format_source(const Window& window, bool hex_attributes) {
    std::string out;
    char line[96];
    int n = window.width * window.height;
    std::map<int, char> legend;
    std::vector<int> order;
    for (int i = 0; i < n; ++i) {
        int attribute = window.cells[static_cast<size_t>(2 * i + 1)];
        if (!legend.count(attribute)) {
            // The 0 only marks the attribute as seen; its character is set below, once it is
            // certain that a legend is used. order keeps the order of first appearance, which the
            // map, sorted by value, would lose.
            legend[attribute] = 0;
            order.push_back(attribute);
        }
    }
    // More attributes than legend characters: hex digits it is.
    if (order.size() > legend_alphabet.size()) hex_attributes = true;

    out += "window " + window.name + "\n";
    std::snprintf(line, sizeof line, "at %d %d\nsize %d %d\n", window.column, window.row, window.width,
                  window.height);
    out += line;
    if (window.raw) out += "encoding raw\n";
    if (!hex_attributes) {
        for (size_t k = 0; k < order.size(); ++k) {
            // The alphabet has no '#', because words_of would take it for a comment and the legend
            // line would not be read back.
            legend[order[k]] = legend_alphabet[k];
            std::snprintf(line, sizeof line, "legend %c %02X\n", legend_alphabet[k], order[k]);
            out += line;
        }
    }
    out += "cells\n";
    for (int r = 0; r < window.height; ++r) {
        for (int c = 0; c < window.width; ++c) {
            uint8_t code = window.cells[static_cast<size_t>(2 * (r * window.width + c))];
            char utf8[4];
            if (code == 0) {
                out += "\xE2\x90\x80";   // U+2400
            } else {
                // cp437_utf8 returns the number of bytes it wrote, so the buffer needs no final
                // zero.
                out.append(utf8, static_cast<size_t>(cp437_utf8(code, utf8)));
            }
        }
        out += "\n";
    }
    out += hex_attributes ? "attributes hex\n" : "attributes\n";
    for (int r = 0; r < window.height; ++r) {
        for (int c = 0; c < window.width; ++c) {
            int attribute = window.cells[static_cast<size_t>(2 * (r * window.width + c) + 1)];
            if (hex_attributes) {
                std::snprintf(line, sizeof line, "%02X", attribute);
                out += line;
            } else {
                // The first pass entered every attribute of the window, so this lookup finds a
                // character each time.
                out += legend[attribute];
            }
        }
        out += "\n";
    }
    return out;
}
