// The screen image record, as the window store keeps it and the window
// library and window files hold it: a 7-byte header (kind 3, data length,
// column, row, width, height) and the cell data, encoded or raw. The store,
// wlbuild and the tests all read and write records through these names.
#pragma once
#include <cstdint>

constexpr int record_header_size = 7;
constexpr int record_kind = 3;
constexpr int raw_image_length = 4000;   // a full screen, cells as they are
constexpr int max_image_cells = 2000;    // 80 x 25
constexpr int max_record_size = 4010;    // what the image buffer can carry

// Offsets within a record's header; the length is 16-bit little-endian.
constexpr int rec_kind = 0, rec_length = 1, rec_column = 3, rec_row = 4, rec_width = 5, rec_height = 6;

inline int record_data_length(const uint8_t* record) {
    return record[rec_length] | record[rec_length + 1] << 8;
}

// Writes a whole header: kind 3, the data length, the image's column and
// row counted from 0, its width and height.
inline void record_put_header(uint8_t* record, int length, int column, int row, int width, int height) {
    record[rec_kind] = record_kind;
    record[rec_length] = static_cast<uint8_t>(length);
    record[rec_length + 1] = static_cast<uint8_t>(length >> 8);
    record[rec_column] = static_cast<uint8_t>(column);
    record[rec_row] = static_cast<uint8_t>(row);
    record[rec_width] = static_cast<uint8_t>(width);
    record[rec_height] = static_cast<uint8_t>(height);
}

// A record as read from a file: bytes_read bytes at `record`. It holds a
// whole record of kind 3 whose image lies on the 80 x 25 screen; a window
// file holds nothing but the record (exact), a library member may be
// followed by other bytes.
bool record_is_valid(const uint8_t* record, int bytes_read, bool exact);
