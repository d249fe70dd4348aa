// BIOS services of the emulated PC: video (int 10h), keyboard (int 16h),
// time of day (int 1Ah). Positions are 0-based rows and columns of page 0.
#pragma once
#include <cstdint>

// int 10h
uint8_t bios_get_video_mode();       // 0Fh: 7 = monochrome, 3 = colour text
uint8_t bios_ega_info(uint8_t bl);   // 12h: BL comes back changed when an EGA-class adapter answers
void bios_set_cursor_shape(uint8_t start, uint8_t end);                // 01h: start bit 5 hides the cursor
void bios_set_cursor_pos(uint8_t page, uint8_t row, uint8_t column);   // 02h
void bios_read_cursor(uint8_t page, uint16_t* shape, uint8_t* row,
                      uint8_t* column);   // 03h: shape = start << 8 | end
void bios_scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                    uint8_t right);   // 06h: lines 0 blanks the window
void bios_write_char_attr(uint8_t page, uint8_t character, uint8_t attribute,
                          uint16_t count);             // 09h, at the cursor
void bios_teletype(uint8_t character, uint8_t page);   // 0Eh: 07h rings the bell; CR, LF, BS act

// The cursor as the BIOS keeps it (for hosts and tests).
uint16_t bios_cursor_shape();
uint8_t bios_cursor_row();
uint8_t bios_cursor_column();

// int 16h
uint16_t bios_read_key();                  // 00h: waits (idling) for a key and removes it
bool bios_key_available(uint16_t* code);   // 01h: the next key, left in the buffer

// int 1Ah
uint32_t bios_tick_count(bool* midnight = nullptr);   // 00h: ticks since midnight, ~18.2 a second

// The BIOS's own timer interrupt handler: counts the time of day, acknowledges.
void bios_timer_handler();

// For hosts: a key into the keyboard buffer (16 codes; a full buffer drops the key and beeps).
bool bios_push_key(uint16_t code);
// For hosts: whether the keyboard buffer would drop the next key.
bool bios_keyboard_full();
