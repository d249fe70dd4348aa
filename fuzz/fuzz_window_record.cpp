// A screen image record from outside (a window file or a library member):
// checked as the loader checks it, stored, and expanded; and the same bytes
// decoded as the data of an image of every shape. Nothing may be written
// outside the image buffer or the cells.
#include <cstdint>
#include <cstring>
#include <vector>

#include "mxwin.h"
#include "winlib/store/screen_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    runtime_reset();
    size_t taken = size < static_cast<size_t>(img_buffer_size) ? size : static_cast<size_t>(img_buffer_size);
    if (taken) std::memcpy(img_buffer, data, taken);
    for (bool exact : {true, false}) {
        if (!record_is_valid(img_buffer, static_cast<int>(taken), exact)) continue;
        if (slot_put_record(0) != 0) continue;
        int column, row, width, height;
        img_expand(0, &column, &row, &width, &height);
        slot_free(0);
        if (taken) std::memcpy(img_buffer, data, taken);
    }
    if (size >= 2) {
        int width = 1 + data[0] % 80, height = 1 + data[1] % 25;
        std::vector<uint8_t> cells(static_cast<size_t>(2 * width * height));
        img_decode(data + 2, static_cast<int>(size - 2), width, height, cells.data());
        std::vector<uint8_t> encoded(4100);
        img_encode(cells.data(), width * height, encoded.data(), static_cast<int>(encoded.size()));
    }
    return 0;
}
