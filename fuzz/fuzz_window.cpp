// A window file of any bytes, loaded by its window name and by its file
// name: taken only when it holds exactly one valid record (or a longer file
// whose first 4,010 bytes are one), and then put up and taken down.
#include "fuzz/fuzz_library.h"
#include "platform/sim/sim.h"
#include "winlib/store/screen_record.h"

namespace {

// What the file must hold to be taken.
bool acceptable(const uint8_t* data, size_t size) {
    if (size < record_header_size || data[rec_kind] != record_kind) return false;
    size_t record = static_cast<size_t>(record_data_length(data) + record_header_size);
    size_t read = size < max_record_size ? size : max_record_size;
    if (record != read) return false;
    int column = data[rec_column], row = data[rec_row], width = data[rec_width], height = data[rec_height];
    return width >= 1 && height >= 1 && column + width <= 80 && row + height <= 25;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 9000) return 0;
    fuzz::scratch();
    Sim sim;
    runtime_reset();
    fuzz::write_file("FUZZ.WIN", data, size);
    bool expected = acceptable(data, size);
    for (const char* name : {"fuzz", "FUZZ.WIN", "C:FUZZ"}) {
        int code = fuzz::load_and_release(name);
        if ((code == 0) != expected)
            fuzz::fail(expected ? "a valid window file was refused" : "an invalid window file was taken",
                       name);
    }
    if (expected) fuzz::open_and_close("FUZZ", static_cast<int>(size % 25), size % 3 == 0 ? 1 : 0);
    runtime_reset();
    return 0;
}
