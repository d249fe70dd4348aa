// Building screen image records and cell images for the store's tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "mxwin.h"
#include "winlib/store/screen_record.h"

// A record with `length` data bytes (filled with `fill`) in the image buffer.
inline void put_record_in_buffer(int length, int column, int row, int width, int height,
                                 uint8_t fill = 0x55) {
    record_put_header(img_buffer, length, column, row, width, height);
    std::memset(img_buffer + record_header_size, fill, static_cast<size_t>(length));
}

// Cells in which character and attribute depend on the cell and a seed, so
// that images of different seeds differ everywhere.
inline std::vector<uint8_t> pattern_cells(int n, int seed) {
    std::vector<uint8_t> cells(static_cast<size_t>(2 * n));
    for (int i = 0; i < n; ++i) {
        cells[2 * i] = static_cast<uint8_t>('A' + (i / 3 + seed) % 26);
        cells[2 * i + 1] = static_cast<uint8_t>(0x10 + (i / 11 + seed) % 7);
    }
    return cells;
}

// Captures `cells` as scr_capture would: into the buffer, then img_store.
inline void store_cells(const std::vector<uint8_t>& cells, int column, int row, int width, int height,
                        int slot) {
    std::memcpy(img_buffer, cells.data(), cells.size());
    img_store(column, row, width, height, slot);
}

// The cells that img_expand leaves for the slot.
inline std::vector<uint8_t> expanded_cells(int slot) {
    int column, row, width, height;
    if (img_expand(slot, &column, &row, &width, &height) != 0) return {};
    return std::vector<uint8_t>(img_buffer, img_buffer + 2 * width * height);
}
