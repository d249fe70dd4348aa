// Screen image records for the tests, built with the record's own layout
// and the store's own encoder.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "mxwin.h"
#include "winlib/store/screen_record.h"

using Bytes = std::vector<uint8_t>;

// A header that says `length` data bytes, followed by `data` as given
// (which may be shorter or longer than the header says).
inline Bytes record_with_data(int length, int column, int row, int width, int height,
                              const Bytes& data = {}) {
    Bytes record(record_header_size + data.size());
    record_put_header(record.data(), length, column, row, width, height);
    std::copy(data.begin(), data.end(), record.begin() + record_header_size);
    return record;
}

// Cells (character, attribute) all holding `ch` with attribute `attr`.
inline Bytes filled_cells(int width, int height, uint8_t ch = 'W', uint8_t attr = 0x1F) {
    Bytes cells;
    for (int i = 0; i < width * height; ++i) {
        cells.push_back(ch);
        cells.push_back(attr);
    }
    return cells;
}

// A valid record of the cells at column, row (counted from 0), encoded as
// the store encodes them.
inline Bytes window_record(int column, int row, int width, int height, const Bytes& cells) {
    Bytes data(static_cast<size_t>(max_record_size));
    int length = img_encode(cells.data(), width * height, data.data(), max_record_size - record_header_size);
    data.resize(static_cast<size_t>(length < 0 ? 0 : length));
    return record_with_data(length, column, row, width, height, data);
}

// A valid record whose cells all hold `ch` with attribute 1Fh.
inline Bytes make_record(int column, int row, int width, int height, uint8_t ch = 'W') {
    return window_record(column, row, width, height, filled_cells(width, height, ch));
}
