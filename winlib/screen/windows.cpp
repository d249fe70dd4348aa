// Opening and closing windows: a window goes up over whatever the screen
// shows, and what it covered is kept in its handle's slot until it closes.
#include "winlib/screen/screen_internal.h"

namespace {

bool slot_handed_out(int slot) { return slot >= 0 && slot < pick_slot; }

}   // namespace

// The image is loaded before the capture, since the capture rectangle is the
// image's stored place; the capture comes before the display. Every failure
// releases the slots that this call filled.
int win_open(const char* name, int effect, int speed) {
    int image = slot_find_free();
    if (!slot_handed_out(image)) return -1;
    if (win_load(name, image) != 0) return -1;
    int background = slot_find_free();
    if (!slot_handed_out(background)) {
        slot_free(image);
        return -1;
    }
    int left = win_col(image), top = win_row(image);
    int right = left + win_width(image) - 1, bottom = top + win_height(image) - 1;
    if (scr_capture(left, top, right, bottom, background) != 0 ||
        win_show(-1, -1, image, effect, speed) != 0) {
        slot_free(background);
        slot_free(image);
        return -1;
    }
    slot_free(image);
    return background;
}

int win_close(int handle, int effect, int speed) {
    if (win_show(-1, -1, handle, effect, speed) != 0) return -1;
    return slot_free(handle) == 0 ? 0 : -1;
}
