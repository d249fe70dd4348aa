// The key table of the editing loop, and the keys that leave, cancel,
// pick or switch the insert mode.
#include "winlib/field/field_state.h"

namespace {

// Control characters 01h-1Fh (entries 0-30), scan codes 3Bh-53h with
// character 0 (entries 31-55), scan codes 73h-75h (entries 56-58).
constexpr fld_operation key_table[59] = {
    fld_word_left,       // 01h Ctrl+A
    fld_other_key,       // 02h Ctrl+B
    fld_leave,           // 03h Ctrl+C
    fld_right,           // 04h Ctrl+D
    fld_prev_field,      // 05h Ctrl+E
    fld_word_right,      // 06h Ctrl+F
    fld_delete_char,     // 07h Ctrl+G
    fld_backspace,       // 08h Backspace
    fld_other_key,       // 09h Tab
    fld_next_field,      // 0Ah Ctrl+J, Ctrl+Enter
    fld_prev_field,      // 0Bh Ctrl+K
    fld_right,           // 0Ch Ctrl+L
    fld_enter,           // 0Dh Enter
    fld_other_key,       // 0Eh Ctrl+N
    fld_other_key,       // 0Fh Ctrl+O
    fld_other_key,       // 10h Ctrl+P
    fld_leave,           // 11h Ctrl+Q
    fld_leave,           // 12h Ctrl+R
    fld_left,            // 13h Ctrl+S
    fld_delete_word,     // 14h Ctrl+T
    fld_other_key,       // 15h Ctrl+U
    fld_insert_toggle,   // 16h Ctrl+V
    fld_leave,           // 17h Ctrl+W
    fld_next_field,      // 18h Ctrl+X
    fld_clear_to_end,    // 19h Ctrl+Y
    fld_other_key,       // 1Ah Ctrl+Z
    fld_cancel,          // 1Bh Escape
    fld_other_key,       // 1Ch
    fld_other_key,       // 1Dh
    fld_other_key,       // 1Eh
    fld_other_key,       // 1Fh
    fld_pick,            // 3Bh F1
    fld_other_key,       // 3Ch F2
    fld_other_key,       // 3Dh F3
    fld_other_key,       // 3Eh F4
    fld_other_key,       // 3Fh F5
    fld_other_key,       // 40h F6
    fld_other_key,       // 41h F7
    fld_other_key,       // 42h F8
    fld_other_key,       // 43h F9
    fld_other_key,       // 44h F10
    fld_other_key,       // 45h
    fld_other_key,       // 46h
    fld_home,            // 47h Home
    fld_prev_field,      // 48h Up
    fld_leave,           // 49h PgUp
    fld_other_key,       // 4Ah
    fld_left,            // 4Bh Left
    fld_other_key,       // 4Ch
    fld_right,           // 4Dh Right
    fld_other_key,       // 4Eh
    fld_end,             // 4Fh End
    fld_next_field,      // 50h Down
    fld_leave,           // 51h PgDn
    fld_insert_toggle,   // 52h Ins
    fld_delete_char,     // 53h Del
    fld_word_left,       // 73h Ctrl+Left
    fld_word_right,      // 74h Ctrl+Right
    fld_leave,           // 75h Ctrl+End
};

}   // namespace

fld_operation fld_key_operation(uint16_t key) {
    int character = key & 0xFF, scan = key >> 8;
    if (character >= 0x01 && character <= 0x1F) return key_table[character - 1];
    if (character != 0) return nullptr;   // a typed character
    if (scan >= 0x3B && scan <= 0x53) return key_table[scan - 0x3B + 31];
    if (scan >= 0x73 && scan <= 0x75) return key_table[scan - 0x73 + 56];
    return fld_other_key;
}

FldOutcome fld_cancel() {
    fld_state.cancelled = true;
    return fld_end_input;
}

FldOutcome fld_leave() { return fld_check() ? fld_end_input : fld_go_on; }

FldOutcome fld_other_key() {
    if (fld_cur().check) return fld_leave();
    snd_bell();
    return fld_go_on;
}

FldOutcome fld_pick() {
    FldField& f = fld_cur();
    if (f.pick) f.pick(f.text, fld_state.current);
    return fld_go_on;
}

FldOutcome fld_insert_toggle() {
    fld_state.insert_mode ^= 0xFF;
    if (fld_state.insert_mode)
        cursor_block();
    else
        cursor_show();
    return fld_go_on;
}
