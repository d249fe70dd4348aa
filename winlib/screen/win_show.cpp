// win_show: the one way an image in the window store reaches the screen,
// drawn with one of the 24 display effects.
#include "winlib/reset.h"
#include "winlib/screen/effects.h"
#include "winlib/screen/screen_internal.h"

int eff_left = 0, eff_top = 0, eff_width = 0, eff_height = 0;
uint8_t eff_speed = 0;

namespace {

void (*const eff_table[])() = {
    eff_rows_down,     eff_columns_out,  eff_columns_push_out, eff_slide_right,   eff_slide_left,
    eff_slide_up,      eff_slide_down,   eff_explode,          eff_interlace_a,   eff_interlace_b,
    eff_dissolve,      eff_diagonal_tl,  eff_diagonal_br,      eff_diagonal_bl,   eff_diagonal_tr,
    eff_columns_right, eff_columns_left, eff_rows_up,          eff_blinds8_right, eff_blinds8_left,
    eff_blinds4_right, eff_blinds4_left, eff_open_centre,      eff_close_centre,
};
constexpr int eff_count = sizeof eff_table / sizeof eff_table[0];
static_assert(eff_count == 24);

constexpr int keep_stored = 0xFF;   // a low byte of FFh (as -1 has) keeps the stored place

}   // namespace

int win_show(int column, int row, int slot, int effect, int speed) {
    scr_detect();
    // A slot without an image, or an image of no cells, has nothing to show.
    int stored_column, stored_row, width, height;
    if (slot < 0 || slot >= slot_count) return -1;
    if (img_expand(slot, &stored_column, &stored_row, &width, &height) != 0) return -1;
    if (width <= 0 || height <= 0) return -1;

    int left = (column & 0xFF) == keep_stored ? stored_column : (column & 0xFF) - 1;
    int top = (row & 0xFF) == keep_stored ? stored_row : (row & 0xFF) - 1;
    if (left < 0 || top < 0 || left + width - 1 > 79 || top + height - 1 > scr_last_row) return -1;

    eff_left = left;
    eff_top = top;
    eff_width = width;
    eff_height = height;
    eff_speed = static_cast<uint8_t>(speed);

    eff_timer_start();
    if ((effect & 0xFF) < eff_count) eff_table[effect & 0xFF]();
    eff_timer_stop();
    return 0;
}

void eff_reset() {
    eff_left = eff_top = eff_width = eff_height = 0;
    eff_speed = 0;
}
