// A record read from a window file or a library member is checked before
// it goes into the store: the screen code trusts a record's size and place.
#include "winlib/store/screen_record.h"

bool record_is_valid(const uint8_t* record, int bytes_read, bool exact) {
    if (bytes_read < record_header_size || record[rec_kind] != record_kind) return false;
    int size = record_data_length(record) + record_header_size;
    if (exact ? size != bytes_read : size > bytes_read) return false;
    int column = record[rec_column], row = record[rec_row];
    int width = record[rec_width], height = record[rec_height];
    return width >= 1 && width <= 80 && height >= 1 && height <= 25 && column + width <= 80 &&
           row + height <= 25;
}
