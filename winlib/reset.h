// The modules' own resets, called by runtime_reset() in this order.
#pragma once

// Window store and image buffer (winlib/store/).
void store_reset_state();
void img_buffer_reset_state();
// Window library: no library open, no directory block in memory.
void wl_reset_state();
// Input, selection bars, file pick list (winlib/input/).
void mouse_reset();
void menu_reset();
void pick_reset();
// Screen layer (winlib/screen/).
void scr_video_reset();    // adapter kind not yet detected; no observer
void scr_cursor_reset();   // saved cursor shape 0
void eff_timer_reset();    // tick flag, divider and saved vector cleared
void eff_reset();          // no window being drawn
// Field editor (winlib/field/): frees the form's working copies; overwrite mode.
void fld_reset();
