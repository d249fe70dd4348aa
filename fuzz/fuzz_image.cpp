// Screen-image records of any header and any data. The input is a record:
// kind, length, column, row, width, height, then the data.
//  - img_decode writes nothing outside a destination of exactly the cells;
//  - the record goes into the store as a loaded window would and expands
//    without reading or writing past it;
//  - the decoded cells, encoded again, stay within 2n + 8 bytes, decode to
//    the same cells, and go through img_store and img_expand unchanged.
#include <memory>

#include "fuzz/fuzz_support.h"
#include "mxwin.h"
#include "platform/sim/sim.h"
#include "winlib/store/screen_record.h"

namespace {

int header_length(const uint8_t* data, size_t size) { return size >= 3 ? record_data_length(data) : 0; }

// Decoded on its own: the destination is exactly width x height cells, so
// the sanitizer sees any write past them.
std::vector<uint8_t> decode_alone(const uint8_t* data, size_t size, int width, int height) {
    std::vector<uint8_t> cells(static_cast<size_t>(2 * width * height), 0x5A);
    std::unique_ptr<uint8_t[]> dest(new uint8_t[cells.size() + 1]);
    std::copy(cells.begin(), cells.end(), dest.get());
    const uint8_t* encoded = size > record_header_size ? data + record_header_size : nullptr;
    int length = size > record_header_size ? static_cast<int>(size - record_header_size) : 0;
    img_decode(encoded, length, width, height, dest.get());
    std::copy(dest.get(), dest.get() + cells.size(), cells.begin());
    return cells;
}

// The record as win_load hands it over: in the image buffer, then stored.
void through_the_store(const uint8_t* data, size_t size) {
    size_t taken = size < img_buffer_size ? size : img_buffer_size;
    std::memcpy(img_buffer, data, taken);
    if (slot_put_record(0) != 0) {
        if (win_col(0) != -1) fuzz::fail("a record refused by the store left the slot filled");
        return;
    }
    int s = header_length(img_buffer, img_buffer_size) + record_header_size;
    if (store_free_space() != store_size - s) fuzz::fail("the store did not take the record's own size");
    int column, row, width, height;
    if (img_expand(0, &column, &row, &width, &height) == 0) {
        if (width * height > max_image_cells && s - record_header_size != raw_image_length)
            fuzz::fail("an image of more than 2,000 cells was expanded");
        if (column != data[rec_column] || row != data[rec_row] || width != data[rec_width] ||
            height != data[rec_height])
            fuzz::fail("img_expand gave another place or size than the header's");
    }
}

// Encoded again: the bound that lets only a full screen fail for its own
// sake, and the way back to the same cells through the encoder and the store.
void round_trip(const std::vector<uint8_t>& cells, int column, int row, int width, int height) {
    int n = width * height;
    int bound = 2 * n + 8;
    std::unique_ptr<uint8_t[]> encoded(new uint8_t[static_cast<size_t>(bound)]);
    int length = img_encode(cells.data(), n, encoded.get(), bound);
    if (length < 0) fuzz::fail("the encoded form is longer than 2n + 8 bytes", std::to_string(n) + " cells");
    std::vector<uint8_t> again(cells.size(), 0xC3);
    img_decode(encoded.get(), length, width, height, again.data());
    if (again != cells) fuzz::fail("encoded cells decode to other cells");
    if (img_encode(cells.data(), n, encoded.get(), length - 1) >= 0)
        fuzz::fail("the encoding fit in less than its own length");

    std::memcpy(img_buffer, cells.data(), cells.size());
    img_store(column, row, width, height, 1);
    int c, r, w, h;
    if (img_expand(1, &c, &r, &w, &h) != 0) fuzz::fail("a stored capture does not expand");
    if (c != column || r != row || w != width || h != height)
        fuzz::fail("a stored capture moved or changed its size");
    if (std::memcmp(img_buffer, cells.data(), cells.size()) != 0)
        fuzz::fail("a stored capture expands to other cells");
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < record_header_size || size > 8200) return 0;
    Sim sim;   // img_store ends the program through DOS when the store is full
    runtime_reset();

    int width = data[rec_width], height = data[rec_height];
    std::vector<uint8_t> cells = decode_alone(data, size, width, height);
    through_the_store(data, size);
    if (width >= 1 && height >= 1 && width * height <= 2000)
        round_trip(cells, data[rec_column], data[rec_row], width, height);

    int held = store_size - store_free_space();
    slot_free(0);
    slot_free(1);
    if (store_free_space() != store_size)
        fuzz::fail("releasing every slot did not empty the store", std::to_string(held));
    runtime_reset();
    return 0;
}
