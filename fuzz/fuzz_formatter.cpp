// Binary to text on any binary file, against a plain model of what it must
// do: the "%6d" lines of the file's whole words, N to a line, a lone last
// byte dropped; the fast path gives the plain path's bytes; reads and
// writes cut short change nothing, and one that fails, at any call, stops
// the translation with one message and leaves a prefix of the good text
// that ends at a line's end; the text gives the binary back.
//
// Input: two bytes for how many words lead the data (so that the stream
// buffers' ends fall anywhere in it), a byte for the record kind and
// whether to cut the host's calls short (then a byte for the reads' and one
// for the writes' sizes); then the data.
#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/converter.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/translate_runs.h"
#include "mxwin.h"
#include "platform/dos_crt.h"
#include "platform/sim/sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 16384) return 0;
    fuzz::scratch();
    Sim sim;
    runtime_reset();
    app_reset();
    size_t lead = static_cast<size_t>(data[0] | data[1] << 8);
    bool page = data[2] & 1, cut = data[2] & 2;
    size_t skip = 3;
    uint8_t read_byte = 0, write_byte = 0;
    if (cut) {
        if (size < 5) return 0;
        read_byte = data[3];
        write_byte = data[4];
        skip = 5;
    }
    int n = page ? 6 : 7;
    int to_text = page ? 1 : 0, to_binary = page ? 3 : 2;

    // The lead: words counting down from 32767 and up from -32768 in turn.
    fuzz::Bytes binary;
    for (size_t i = 0; i < lead; ++i) {
        uint16_t w = static_cast<uint16_t>(i % 2 ? 32767 - i : 32768 + i);
        binary.push_back(static_cast<uint8_t>(w));
        binary.push_back(static_cast<uint8_t>(w >> 8));
    }
    binary.insert(binary.end(), data + skip, data + size);
    fuzz::write_file("IN.INT", binary.data(), binary.size());
    std::vector<int16_t> words;
    for (size_t i = 0; i + 1 < binary.size(); i += 2)
        words.push_back(static_cast<int16_t>(static_cast<uint16_t>(binary[i] | binary[i + 1] << 8)));

    fuzz::Run plain = fuzz::run(to_text, "IN.INT", "PLAIN.ASC", app_translate_plain);
    if (plain.result != 0) fuzz::fail("a binary file did not translate");
    if (plain.written != fuzz::model_lines(words, n)) fuzz::fail("binary to text wrote other lines");
    std::string what = "binary of " + std::to_string(binary.size()) + " bytes";
    fuzz::fast_as_plain(to_text, "IN.INT", plain, what);
    if (cut) fuzz::with_faults(to_text, "IN.INT", binary.size(), plain, read_byte, write_byte, what);

    // The text gives the whole words back.
    fuzz::write_file("BACK.ASC", plain.written.data(), plain.written.size());
    fuzz::Run back = fuzz::run(to_binary, "BACK.ASC", "BACK.INT");
    if (back.result != 0 || back.written != fuzz::Bytes(binary.begin(), binary.begin() + 2 * words.size()))
        fuzz::fail("the program's own text did not give the binary back", what);

    runtime_reset();
    app_reset();
    return 0;
}
