// BIOS video services (int 10h) on page 0 of the 80 x 25 text screen.
#include <cstring>

#include "platform/bios.h"
#include "platform/pc/pc_internal.h"
#include "platform/pc/pc_probes.h"

namespace {

constexpr int columns = 80, rows = 25, pages = 8;

struct Video {
    uint16_t shape = 0x0607;
    uint8_t row[pages] = {};
    uint8_t column[pages] = {};
};

Video video;

uint8_t* cell(int row, int column) { return pc_adapter_memory() + (row * columns + column) * 2; }

void blank_row(int row, int left, int right, uint8_t attribute) {
    for (int column = left; column <= right; ++column) {
        cell(row, column)[0] = ' ';
        cell(row, column)[1] = attribute;
    }
}

bool is_colour() { return pc_config().adapter != PcAdapter::monochrome; }

// The teletype's line feed at the bottom row moves the whole screen up.
void line_feed() {
    if (video.row[0] < rows - 1) {
        ++video.row[0];
        return;
    }
    video.row[0] = rows - 1;
    bios_scroll_up(1, 0x07, 0, 0, rows - 1, columns - 1);
}

}   // namespace

void bios_video_reset() {
    video = Video{};
    // The power-on cursor of the adapter: lines 6-7 of 8, or 11-12 of 14.
    video.shape = is_colour() ? 0x0607 : 0x0B0C;
}

uint8_t bios_get_video_mode() {
    pc_note_screen_use();
    ++pc_stats_mutable().video_mode_queries;
    return is_colour() ? 3 : 7;
}

// Subfunction 10h of an EGA-class adapter answers with its memory size
// (3: 256 KB) in BL; other adapters leave BL as it was.
uint8_t bios_ega_info(uint8_t bl) {
    pc_note_screen_use();
    if (pc_config().adapter == PcAdapter::ega && bl == 0x10) return 0x03;
    return bl;
}

void bios_set_cursor_shape(uint8_t start, uint8_t end) {
    pc_note_screen_use();
    video.shape = static_cast<uint16_t>(start << 8 | end);
}

void bios_set_cursor_pos(uint8_t page, uint8_t row, uint8_t column) {
    pc_note_screen_use();
    if (page >= pages) return;
    video.row[page] = row;
    video.column[page] = column;
}

void bios_read_cursor(uint8_t page, uint16_t* shape, uint8_t* row, uint8_t* column) {
    pc_note_screen_use();
    if (page >= pages) page = 0;
    if (shape) *shape = video.shape;
    if (row) *row = video.row[page];
    if (column) *column = video.column[page];
}

void bios_scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                    uint8_t right) {
    pc_note_screen_use();
    if (bottom >= rows) bottom = rows - 1;
    if (right >= columns) right = columns - 1;
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    if (lines == 0 || lines >= height) lines = 0;
    int kept = lines ? height - lines : 0;
    size_t width_bytes = static_cast<size_t>(right - left + 1) * 2;
    for (int row = top; row < top + kept; ++row)
        std::memmove(cell(row, left), cell(row + lines, left), width_bytes);
    for (int row = top + kept; row <= bottom; ++row) blank_row(row, left, right, attribute);
}

// Cells from the cursor on, row after row, the cursor staying where it is.
void bios_write_char_attr(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count) {
    pc_note_screen_use();
    if (page != 0) return;
    int at = video.row[0] * columns + video.column[0];
    for (int n = 0; n < count && at < rows * columns; ++n, ++at) {
        uint8_t* target = pc_adapter_memory() + at * 2;
        target[0] = character;
        target[1] = attribute;
    }
}

void bios_teletype(uint8_t character, uint8_t page) {
    pc_note_screen_use();
    (void)page;   // the text screen has page 0 only
    switch (character) {
        case 0x07: pc_host()->bell(); return;
        case 0x0D: video.column[0] = 0; return;
        case 0x0A: line_feed(); return;
        case 0x08:
            if (video.column[0] > 0) --video.column[0];
            return;
        default: break;
    }
    if (video.row[0] >= rows) video.row[0] = rows - 1;
    if (video.column[0] >= columns) video.column[0] = columns - 1;
    cell(video.row[0], video.column[0])[0] = character;   // the attribute stays
    if (++video.column[0] == columns) {
        video.column[0] = 0;
        line_feed();
    }
}

uint16_t bios_cursor_shape() { return video.shape; }
uint8_t bios_cursor_row() { return video.row[0]; }
uint8_t bios_cursor_column() { return video.column[0]; }
