// The mouse driver (int 33h): a pointer in pixels of the 640 x 200 virtual
// screen, moved by mickeys through the mickey ratio.
#include <algorithm>

#include "platform/mousedrv.h"
#include "platform/pc/pc_internal.h"

namespace {

constexpr int screen_width = 640, screen_height = 200;

struct Axis {
    int position = 0;
    int low = 0, high = 0;
    int ratio = 8;       // mickeys per 8 pixels
    int remainder = 0;   // motion (in mickeys x 8) not yet a whole pixel

    void clamp() { position = std::clamp(position, low, high); }
    void set_range(int a, int b, int limit) {
        low = std::clamp(std::min(a, b), 0, limit - 1);
        high = std::clamp(std::max(a, b), 0, limit - 1);
        clamp();
    }
    // Slow motion adds up: what falls short of a pixel is kept for the next.
    void move(int mickeys) {
        remainder += mickeys * 8;
        int pixels = remainder / ratio;
        remainder -= pixels * ratio;
        position += pixels;
        clamp();
    }
};

struct Mouse {
    Axis x, y;
    uint16_t buttons = 0;
    int pointer_level = -1;   // below 0 the pointer is hidden
};

Mouse mouse;

void defaults() {
    mouse.x.low = 0;
    mouse.x.high = screen_width - 1;
    mouse.y.low = 0;
    mouse.y.high = screen_height - 1;
    mouse.x.position = screen_width / 2;
    mouse.y.position = screen_height / 2;
    mouse.x.ratio = 8;
    mouse.y.ratio = 16;
    mouse.x.remainder = mouse.y.remainder = 0;
    mouse.pointer_level = -1;
}

}   // namespace

void mousedrv_power_on() {
    mouse = Mouse{};
    defaults();
}

uint16_t mousedrv_reset() {
    if (!pc_config().mouse) return 0;
    defaults();
    return 0xFFFF;
}

void mousedrv_get_state(uint16_t* x, uint16_t* y, uint16_t* buttons) {
    pc_note_input_poll();
    if (x) *x = static_cast<uint16_t>(mouse.x.position);
    if (y) *y = static_cast<uint16_t>(mouse.y.position);
    if (buttons) *buttons = mouse.buttons;
}

void mousedrv_set_pos(uint16_t x, uint16_t y) {
    mouse.x.position = x;
    mouse.y.position = y;
    mouse.x.clamp();
    mouse.y.clamp();
}

void mousedrv_set_hrange(uint16_t a, uint16_t b) { mouse.x.set_range(a, b, screen_width); }
void mousedrv_set_vrange(uint16_t a, uint16_t b) { mouse.y.set_range(a, b, screen_height); }

// A ratio of 0 would stop the pointer for good; the driver takes 1 instead.
void mousedrv_set_ratio(uint16_t h_mickeys, uint16_t v_mickeys) {
    mouse.x.ratio = std::clamp<int>(h_mickeys, 1, 0x7FFF);
    mouse.y.ratio = std::clamp<int>(v_mickeys, 1, 0x7FFF);
}

void mousedrv_motion(int dx_mickeys, int dy_mickeys) {
    mouse.x.move(std::clamp(dx_mickeys, -0x8000, 0x7FFF));
    mouse.y.move(std::clamp(dy_mickeys, -0x8000, 0x7FFF));
}

void mousedrv_buttons(uint16_t bits) { mouse.buttons = bits & 0x07; }

// Vector 33h's target: the services above are the driver's functions.
void mousedrv_entry() {}
