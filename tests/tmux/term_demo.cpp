// A small program on the terminal host that shows what the host does with
// the screen, the keys and the mouse, for the terminal tests: a menu of four
// items with a bar, the last key code, the mouse driver's state, all 256
// glyphs, the cursor's shapes. TERM_DEMO=console writes a start-up message
// without touching the screen.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/hardware.h"
#include "platform/keys.h"
#include "platform/mousedrv.h"
#include "platform/term/term_host.h"

namespace {
// Draws straight into text-mode video memory and loops on input until Escape, a '2' or a raised
// signal ends it. Each pass of demo() handles one waiting key, or else reads the mouse if its
// driver answered, and then idles. Keys and mouse move the same bar, so a key move must also place
// the mouse pointer; otherwise the next mouse reading would pull the bar back.
uint8_t* screen() { return pc_video_memory(bios_get_video_mode() == 7 ? 0xB000 : 0xB800); }

void put_text(int row, int column, const char* text, uint8_t attribute) {
    uint8_t* cells = screen();
    // Text is cut at column 80 and so cannot run into the next row; the row is not checked, and
    // callers keep it within 0 to 24.
    for (int i = 0; text[i] && column + i < 80; ++i) {
        // A cell is two bytes, character then attribute: row 4, column 10 is cell 330, at bytes
        // 660 and 661.
        cells[(row * 80 + column + i) * 2] = static_cast<uint8_t>(text[i]);
        cells[(row * 80 + column + i) * 2 + 1] = attribute;
    }
}

void paint_items(int bar) {
    static const char* const items[4] = {" First item  ", " Second item ", " Third item  ", " Fourth item "};
    for (int i = 0; i < 4; ++i) put_text(6 + i, 10, items[i], i == bar ? 0x0F : 0x17);
}

void show_glyphs() {
    uint8_t* cells = screen();
    for (int code = 0; code < 256; ++code) {
        // 32 codes to a row: code 65 goes to row 14, column 11, and code 255 to row 19, column 41.
        int row = 12 + code / 32, column = 10 + code % 32;
        cells[(row * 80 + column) * 2] = static_cast<uint8_t>(code);
        cells[(row * 80 + column) * 2 + 1] = 0x07;
    }
}

// A short tone through channel 2 and the speaker gate, as the alert plays.
void tone(uint16_t divisor, int ticks) {
    // Selects timer channel 2 as a square wave whose divisor comes low byte first, so the next two
    // writes must keep their order.
    pc_out(0x43, 0xB6);
    pc_out(0x42, static_cast<uint8_t>(divisor));
    pc_out(0x42, static_cast<uint8_t>(divisor >> 8));
    // Bits 0 and 1 open the timer gate and the speaker; the port's other bits are kept.
    pc_out(0x61, pc_in(0x61) | 3);
    for (int i = 0; i < ticks; ++i) {
        // Waits for the count to change, so a tone begun between two ticks is shorter than full
        // ticks.
        uint32_t start = bios_tick_count();
        while (bios_tick_count() == start) pc_idle();
    }
    pc_out(0x61, pc_in(0x61) & ~3);
}

int demo() {
    const char* mode = std::getenv("TERM_DEMO");
    if (mode && std::strcmp(mode, "console") == 0) {
        for (const char* p = "\nCan't open window library!\n"; *p; ++p)
            dos_console_out(static_cast<uint8_t>(*p));
        return 0;
    }
    bios_set_cursor_shape(0x20, 0);
    bios_scroll_up(0, 0x07, 0, 0, 24, 79);
    bool colour = bios_get_video_mode() != 7;
    put_text(4, 10, colour ? "Terminal demo (colour)" : "Terminal demo (monochrome)", 0x07);
    int bar = 0;
    paint_items(bar);
    bool mouse = mousedrv_reset() == 0xFFFF;
    if (!mouse) put_text(24, 10, "no mouse driver", 0x07);
    mousedrv_set_hrange(0, 8);
    // A text row is 8 mouse units high, so y from 0 to 24 gives the items 0 to 3 as y / 8.
    mousedrv_set_vrange(0, 3 * 8);
    mousedrv_set_ratio(32, 16);
    mousedrv_set_pos(0, 0);
    char line[80];
    for (;;) {
        uint16_t code;
        if (bios_key_available(&code)) {
            code = bios_read_key();
            std::snprintf(line, sizeof line, "key %04X   ", code);
            put_text(22, 10, line, 0x07);
            int next = bar;
            switch (code) {
                case key::escape: bios_set_cursor_shape(6, 7); return 0;
                case key::up: next = bar > 0 ? bar - 1 : bar; break;
                case key::down: next = bar < 3 ? bar + 1 : bar; break;
                case key::home: next = 0; break;
                case key::end: next = 3; break;
                default:
                    switch (code & 0xFF) {
                        case '2': dos_exit(2);
                        case 'b': bios_teletype(7, 0); break;
                        case 'c': std::raise(SIGSEGV); break;
                        case 'g': show_glyphs(); break;
                        case 'n':
                            bios_set_cursor_pos(0, 22, 30);
                            bios_set_cursor_shape(6, 7);
                            break;
                        case 'k':
                            bios_set_cursor_pos(0, 22, 30);
                            bios_set_cursor_shape(0, 13);
                            break;
                        case 'h': bios_set_cursor_shape(0x20, 0); break;
                        case 't':
                            // The timer runs at about 1.19 MHz: 1335 gives about 894 Hz and 1781
                            // about 670 Hz.
                            for (uint16_t divisor : {1335, 1781, 1335, 1781}) tone(divisor, 1);
                            put_text(21, 10, "tones played", 0x07);
                            break;
                    }
            }
            if (next != bar) {
                bar = next;
                paint_items(bar);
                // Item 2 puts the pointer at y 16, which reads back as 16 / 8 = 2.
                mousedrv_set_pos(0, static_cast<uint16_t>(bar * 8));
            }
        } else if (mouse) {
            uint16_t x, y, buttons;
            mousedrv_get_state(&x, &y, &buttons);
            // Fixed widths and trailing blanks overwrite what a longer reading left on the row.
            std::snprintf(line, sizeof line, "mouse %3u %3u %u   ", x, y, buttons);
            put_text(23, 10, line, 0x07);
            int under = y / 8;
            if (buttons & 1) {
                std::snprintf(line, sizeof line, "chose %d", under);
                put_text(20, 10, line, 0x07);
            }
            if (under != bar && under <= 3) {
                bar = under;
                paint_items(bar);
            }
            pc_idle();
        } else {
            pc_idle();
        }
    }
}
}   // namespace

int main() { return term_run(demo); }
