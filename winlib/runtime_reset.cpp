// Every module of the runtime keeps static state that starts empty; a run
// of the program (or a test) starts from that state.
#include "mxwin.h"
#include "winlib/reset.h"

void runtime_reset() {
    wl_reset_state();
    store_reset_state();
    img_buffer_reset_state();
    mouse_reset();
    menu_reset();
    pick_reset();
    scr_video_reset();
    scr_cursor_reset();
    eff_timer_reset();
    eff_reset();
    fld_reset();
}
