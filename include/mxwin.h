// The window runtime: what the converter application may call.
//
// Positions given by the application are 1-based (columns 1..80, rows
// 1..25); the runtime works with 0-based ones and the packed scr_pos.
#pragma once
#include <cstdint>

// ---- Window store and screen-image compression -----------------------------
constexpr int img_buffer_size = 4010;
constexpr int store_size = 8192;
constexpr int slot_count = 33;   // slots 0..31 are handed out; 32 is the pick list's
constexpr int pick_slot = 32;
extern uint8_t img_buffer[img_buffer_size];   // shared by loading, capture and display

int slot_find_free();      // lowest empty slot 0..31, or 32
int slot_free(int slot);   // 0, or -1 when empty
int win_col(int slot);     // 1-based, or -1 when the slot is empty
int win_row(int slot);
int win_width(int slot);
int win_height(int slot);
int slot_put_record(int slot);   // record in img_buffer -> slot; 0, or -1 (slot left empty)
void img_store(int column, int row, int width, int height,
               int slot);   // 0-based corner; ends with exit 2 when full
int img_expand(int slot, int* column, int* row, int* width,
               int* height);   // 0, or -1 for an empty or bad slot
int img_encode(const uint8_t* cells, int n, uint8_t* dest,
               int limit);   // encoded length, or -1 past the limit
void img_decode(const uint8_t* data, int data_length, int width, int height, uint8_t* dest);
int store_free_space();   // the free-space counter

// ---- Window library and window files ---------------------------------------
int wl_open(const char* path);              // 0, or -1
int win_load(const char* name, int slot);   // 0, or the DOS error code (13: not a valid record)
bool wl_find(const char* name);             // the member's record into img_buffer when found

// ---- Screen access ---------------------------------------------------------
using scr_pos = uint16_t;   // row << 8 | column, 0-based
constexpr scr_pos scr_at(int row, int column) { return static_cast<scr_pos>(row << 8 | column); }
constexpr int scr_last_row = 24;

void scr_detect();
int scr_is_color();           // -1 on every adapter but monochrome, 0 there
uint8_t scr_adapter_kind();   // 0 until detected, 7, FFh, or the BIOS mode
uint16_t scr_cell_offset(scr_pos pos);
uint16_t scr_get_cell(scr_pos pos);                               // character low, attribute high
uint8_t* scr_read_cells(scr_pos pos, int count, uint8_t* dest);   // cells as character, attribute bytes
void scr_move_cells(scr_pos dest, scr_pos src, int count, bool backward);
uint16_t scr_put_cell(scr_pos pos, uint16_t cell);
const uint8_t* scr_put_cells(scr_pos pos, int count, const uint8_t* src);
void scr_put_attrs(scr_pos pos, int count, uint8_t attribute);
const char* scr_put_text(scr_pos pos, int count, uint8_t attribute, const char* src);
void cursor_hide();
void cursor_show();
void cursor_block();
void cursor_restore();
void cursor_goto(int column, int row);
void scr_clear();
void snd_bell();

// ---- Boxes, fills, scrolling, capture (1-based rectangles) ------------------
int scr_box(int left, int top, int right, int bottom, int attribute, int top_left, int top_right,
            int bottom_left, int bottom_right, int top_side, int bottom_side, int left_side, int right_side,
            int single_cell);
int scr_box_double(int left, int top, int right, int bottom, int attribute);
int scr_box_single(int left, int top, int right, int bottom, int attribute);
int scr_fill(int left, int top, int right, int bottom, int attribute);
int scr_set_attr(int left, int top, int right, int bottom, int attribute);
int scr_scroll(int top, int left, int bottom, int right, int direction, int count);   // 0-based; 0..4
int scr_capture(int left, int top, int right, int bottom, int slot);

// ---- Display effects and windows --------------------------------------------
int win_show(int column, int row, int slot, int effect, int speed);   // 0, or -1
int win_open(const char* name, int effect, int speed);                // handle, or -1
int win_close(int handle, int effect, int speed);                     // 0, or -1

// ---- Keyboard, mouse and timing ---------------------------------------------
int mouse_init();   // all bits set when present, 0 when not
void mouse_wait_release();
void mouse_set_pos(int column, int row);
void mouse_set_ratio(int horizontal, int vertical);
void mouse_set_range(int column_a, int column_b, int row_a, int row_b);
void mouse_get_state(int* column, int* row, int* buttons);
uint16_t wait_event();
int clk_delay(int minutes, int seconds, int hundredths);   // 0, or FFh for an argument out of range

// ---- Selection bars ----------------------------------------------------------
int menu_select(int left, int top, int right, int bottom, int start_item, int normal_attr, int highlight_attr,
                int letter_mode, int edge_mode);   // 0, or 44
int menu_select_row(int left, int row, int right, int start_item, int normal_attr, int highlight_attr,
                    int letter_mode, int edge_mode);
int menu_end_key();
int menu_item();
// Results of the two bars besides 0. With no item found the bar returns at
// once, end code and item unchanged: callers take both as cancel.
constexpr int menu_bad_area = 44;   // the rectangle or range is not on the screen
constexpr int menu_no_items = -1;   // nothing on the screen is an item

// ---- File pick list ----------------------------------------------------------
const char* file_pick(int left, int top, int margin, int rows, int box_attr, int bar_attr, int directories,
                      const char* pattern);

// ---- Field editor ------------------------------------------------------------
using fld_check_fn = uint16_t (*)(char* text, int field);   // 0 keeps the cursor in the field
using fld_pick_fn = int (*)(char* text, int field);         // result ignored
int fld_define(int column, int row, char* buffer, int width, int attribute, const char* templ,
               fld_pick_fn pick, fld_check_fn check);
int fld_read(int first_field, int first_position);
uint16_t fld_last_key();

// ---- State --------------------------------------------------------------------
// All runtime state is static and starts empty; tests start each run afresh.
void runtime_reset();
