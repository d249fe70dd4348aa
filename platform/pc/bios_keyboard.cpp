// BIOS keyboard services (int 16h) over the 16-code keyboard buffer.
#include "platform/bios.h"
#include "platform/hardware.h"
#include "platform/pc/pc_internal.h"

namespace {

constexpr int buffer_size = 16;

struct Keyboard {
    uint16_t codes[buffer_size] = {};
    int head = 0, count = 0;
};

Keyboard keyboard;

}   // namespace

void bios_keyboard_reset() { keyboard = Keyboard{}; }

bool bios_push_key(uint16_t code) {
    if (keyboard.count == buffer_size) {
        pc_host()->bell();
        return false;
    }
    keyboard.codes[(keyboard.head + keyboard.count) % buffer_size] = code;
    ++keyboard.count;
    return true;
}

bool bios_keyboard_full() { return keyboard.count == buffer_size; }

bool bios_key_available(uint16_t* code) {
    pc_note_input_poll();
    if (keyboard.count == 0) return false;
    if (code) *code = keyboard.codes[keyboard.head];
    return true;
}

// Halts between looks, as the BIOS does, until the host delivers a key.
uint16_t bios_read_key() {
    while (keyboard.count == 0) {
        pc_note_input_poll();
        pc_idle();
    }
    pc_note_input_poll();
    uint16_t code = keyboard.codes[keyboard.head];
    keyboard.head = (keyboard.head + 1) % buffer_size;
    --keyboard.count;
    return code;
}
