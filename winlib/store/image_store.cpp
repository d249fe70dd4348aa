// Screen images into the store and back out: captured cells are encoded
// straight into the store; a full screen that does not shrink goes in raw.
#include <cstring>

#include "mxwin.h"
#include "platform/dos.h"
#include "winlib/reset.h"
#include "winlib/store/store_internal.h"

uint8_t img_buffer[img_buffer_size];

void img_buffer_reset_state() { std::memset(img_buffer, 0, sizeof img_buffer); }

void img_store(int column, int row, int width, int height, int slot) {
    slot_free(slot);
    bool fits_screen =
        slot >= 0 && slot < slot_count && width >= 0 && height >= 0 && width * height <= max_image_cells;
    int n = fits_screen ? width * height : 0;
    // Signed: with fewer than 7 bytes free there is no room even for the header.
    int room = store_free_space() - record_header_size;
    int limit = room < store_encode_limit ? room : store_encode_limit;
    uint8_t* record = store_next_free();

    int length =
        fits_screen && limit >= 0 ? img_encode(img_buffer, n, record + record_header_size, limit) : -1;
    // Length 4000 marks a raw image; an encoded form of that length would be
    // taken for one when expanded, so such an image is stored raw as well.
    if (length == raw_image_length) length = -1;
    if (length >= 0) {
        record_put_header(record, length, column, row, width, height);
        store_commit(slot, length + record_header_size);
        return;
    }
    if (fits_screen && n == max_image_cells && room >= raw_image_length) {
        std::memcpy(record + record_header_size, img_buffer, raw_image_length);
        record_put_header(record, raw_image_length, column, row, width, height);
        store_commit(slot, raw_image_length + record_header_size);
        return;
    }
    // The store cannot take the background of a window: the program ends at
    // once, leaving the screen as it is.
    dos_exit(2);
}

int img_expand(int slot, int* column, int* row, int* width, int* height) {
    const uint8_t* record = store_record(slot);
    if (!record) return -1;
    int length = record_data_length(record);
    if (record[rec_width] * record[rec_height] > max_image_cells) return -1;
    if (length == raw_image_length)
        std::memcpy(img_buffer, record + record_header_size, raw_image_length);
    else
        img_decode(record + record_header_size, length, record[rec_width], record[rec_height], img_buffer);
    *column = record[rec_column];
    *row = record[rec_row];
    *width = record[rec_width];
    *height = record[rec_height];
    return 0;
}
