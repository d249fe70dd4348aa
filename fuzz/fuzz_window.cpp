// A window file of any bytes, loaded by its window name and by its file
// name: taken only when it holds exactly one valid record (or a longer file
// whose first 4,010 bytes are one), and then put up and taken down.
#include "fuzz/fuzz_library.h"
#include "platform/sim/sim.h"

namespace {

// What the file must hold to be taken.
bool acceptable(const uint8_t* data, size_t size) {
    if (size < 7 || data[0] != 3) return false;
    size_t record = static_cast<size_t>(data[1] | data[2] << 8) + 7;
    size_t read = size < 4010 ? size : 4010;
    if (record != read) return false;
    int column = data[3], row = data[4], width = data[5], height = data[6];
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
