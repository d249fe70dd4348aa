// The screen tests' fixture: a fresh PC per test, video memory by cell, and
// the recorder of the cells each effect writes and the pauses it takes.
#include "screen_fixture.h"

#include <cstring>
#include <sstream>

#include "winlib/screen/screen_trace.h"

namespace {

// The trace callbacks get no context argument, so the recording in progress lives here, and only
// one can run at a time. record_start empties it and record_stop moves it out.
Recording recording;

// A position holds the row above its low byte and the column in it: 0x184F is recorded as row 24,
// column 79.
void record_cell(scr_pos pos, uint16_t value) { recording.tail.push_back({pos >> 8, pos & 0xFF, value}); }
void record_pause() {
    // A pause with no writes before it still adds an empty step, which keeps pauses() equal to the
    // number of pauses taken.
    recording.steps.push_back(std::move(recording.tail));
    // A moved-from vector has no specified content, so it is cleared before the next step gathers
    // writes.
    recording.tail.clear();
}
const ScrTrace recorder = {record_cell, record_pause};

}   // namespace

int Recording::writes() const {
    size_t n = tail.size();
    for (const auto& s : steps) n += s.size();
    return static_cast<int>(n);
}

void record_start() {
    recording = Recording{};
    scr_set_trace(&recorder);
}

Recording record_stop() {
    // The recorder is detached first, so writes made after this point reach no recording.
    scr_set_trace(nullptr);
    return std::move(recording);
}

std::string spell(const std::vector<Recorded>& writes) {
    std::ostringstream out;
    for (const auto& w : writes) {
        out << "(" << w.row << "," << w.column << ")=";
        // The top four bits tell the token kinds apart, as 25 rows of 80 add at most 0x7CF. 0x2051
        // is 81 past the base and prints as img1,1.
        if ((w.value & 0xF000) == 0x2000)
            out << "img" << (w.value - 0x2000) / 80 << "," << (w.value - 0x2000) % 80 << " ";
        else if ((w.value & 0xF000) == 0x1000)
            out << "bg" << (w.value - 0x1000) / 80 << "," << (w.value - 0x1000) % 80 << " ";
        else
            out << std::hex << w.value << std::dec << " ";
    }
    return out.str();
}

void ScreenTest::start(PcAdapter adapter) {
    scr_set_trace(nullptr);
    // The old machine is destroyed before the new one is built; assigning over it would have both
    // alive at once.
    sim.reset();
    PcConfig config;
    config.adapter = adapter;
    config.mouse = false;
    sim = std::make_unique<Sim>(config);
    runtime_reset();
}

void ScreenTest::TearDown() {
    scr_set_trace(nullptr);
    sim.reset();
}

uint8_t* ScreenTest::video() {
    return pc_video_memory(pc_config().adapter == PcAdapter::monochrome ? 0xB000 : 0xB800);
}

uint16_t ScreenTest::cell(int row, int column) {
    // A row is 160 bytes and a cell two, so (24,79) is at byte 3998. Nothing checks the range
    // here.
    const uint8_t* p = video() + row * 160 + column * 2;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void ScreenTest::put(int row, int column, uint16_t value) {
    uint8_t* p = video() + row * 160 + column * 2;
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void ScreenTest::fill_background() {
    for (int row = 0; row < 25; row++)
        for (int column = 0; column < 80; column++) put(row, column, background_token(row, column));
}

std::vector<uint16_t> ScreenTest::screen_copy() {
    std::vector<uint16_t> cells;
    for (int row = 0; row < 25; row++)
        for (int column = 0; column < 80; column++) cells.push_back(cell(row, column));
    return cells;
}

void ScreenTest::store_image(int slot, int left, int top, int width, int height) {
    for (int r = 0; r < height; r++) {
        for (int c = 0; c < width; c++) {
            // The buffer is packed by the image's own width, but tokens count 80 to a row: in an
            // image 10 wide, (1,0) goes to byte 20 with value 0x2050.
            uint16_t v = image_token(r, c);
            img_buffer[(r * width + c) * 2] = static_cast<uint8_t>(v);
            img_buffer[(r * width + c) * 2 + 1] = static_cast<uint8_t>(v >> 8);
        }
    }
    img_store(left, top, width, height, slot);
}

Recording run_effect(int effect, int left, int top, int width, int height, int speed) {
    // The background and the image are set up before recording starts, so the recording holds just
    // what win_show does.
    ScreenTest::fill_background();
    ScreenTest::store_image(0, left, top, width, height);
    record_start();
    int result = win_show(-1, -1, 0, effect, speed);
    Recording r = record_stop();
    EXPECT_EQ(result, 0) << "effect " << effect << " on " << width << "x" << height;
    slot_free(0);
    return r;
}
