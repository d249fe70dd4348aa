// Between the modules of the window store and the window library: the
// layout of a screen image record and the store's own records.
#pragma once
#include <cstdint>

constexpr int record_header_size = 7;
constexpr int record_kind = 3;
constexpr int raw_image_length = 4000;     // a full screen, cells as they are
constexpr int max_image_cells = 2000;      // 80 x 25
constexpr int max_record_size = 4010;      // what the image buffer can carry
constexpr int store_encode_limit = 4007;   // the encoded data of one record in the store

// Offsets within a record's header.
constexpr int rec_kind = 0, rec_length = 1, rec_column = 3, rec_row = 4, rec_width = 5, rec_height = 6;

inline int record_data_length(const uint8_t* record) {
    return record[rec_length] | record[rec_length + 1] << 8;
}

// The record in a slot, or nullptr when the slot is empty or not a slot.
uint8_t* store_record(int slot);

// A record as read from a file: bytes_read bytes at `record`. It holds a
// whole record of kind 3 whose image lies on the 80 x 25 screen; a window
// file holds nothing but the record (exact), a library member may be
// followed by other bytes.
bool record_is_valid(const uint8_t* record, int bytes_read, bool exact);

// For img_store: the next free place in the store, and taking the record
// of `size` bytes written there into the (empty) slot.
uint8_t* store_next_free();
void store_commit(int slot, int size);
