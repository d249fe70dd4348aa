// The cost of the display effects: host time of win_show at speed 0 for a
// full-screen image on each adapter kind (what the drawing itself costs),
// and the virtual time each effect takes at speed 1 for a full screen and
// for a 40 x 8 prompt (what the user waits for).
#include <chrono>
#include <cstdio>

#include "mxwin.h"
#include "platform/host.h"
#include "platform/sim/sim.h"

namespace {

void store_image(int slot, int left, int top, int width, int height) {
    for (int i = 0; i < width * height; i++) {
        img_buffer[i * 2] = static_cast<uint8_t>('A' + i % 53);
        img_buffer[i * 2 + 1] = static_cast<uint8_t>(0x10 + i % 7);
    }
    img_store(left, top, width, height, slot);
}

double host_us_per_show(PcAdapter adapter, int effect, int rounds) {
    PcConfig config;
    config.adapter = adapter;
    config.mouse = false;
    Sim sim(config);
    runtime_reset();
    store_image(0, 0, 0, 80, 25);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; i++) win_show(-1, -1, 0, effect, 0);
    std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

double virtual_ms(int effect, int left, int top, int width, int height) {
    PcConfig config;
    config.mouse = false;
    Sim sim(config);
    runtime_reset();
    store_image(0, left, top, width, height);
    double before = sim.seconds();
    win_show(-1, -1, 0, effect, 1);
    return (sim.seconds() - before) * 1000;
}

}   // namespace

int main() {
    std::printf("effect   host us/show at speed 0, 80x25      virtual ms at speed 1\n");
    std::printf("         EGA        CGA        mono         80x25      40x8\n");
    for (int effect = 0; effect < 24; effect++) {
        std::printf("%6d %9.1f %10.1f %10.1f %12.1f %9.1f\n", effect,
                    host_us_per_show(PcAdapter::ega, effect, 200),
                    host_us_per_show(PcAdapter::cga, effect, 20),
                    host_us_per_show(PcAdapter::monochrome, effect, 200), virtual_ms(effect, 0, 0, 80, 25),
                    virtual_ms(effect, 20, 8, 40, 8));
    }
    return 0;
}
