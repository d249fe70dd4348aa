// Rectangles of the screen: boxes of line characters, fills, attribute
// painting, moving a region by rows or columns, and capture into a slot.
#include "winlib/screen/screen_internal.h"

namespace {

// Turns rectangles given by callers into cell and row operations of the screen layer. The box,
// fill, attribute and capture functions take 1-based corners, let scr_rect_from_user make a
// checked 0-based ScrRect of them, and give -1 before any cell is drawn or read if that fails.
// scr_scroll stands apart: it takes 0-based positions, row first, and checks them itself.
// scr_capture works through img_buffer, the same buffer the display effects draw from, so a
// capture replaces the image lying there.
constexpr int scr_last_column = 79;

// Character in the low byte, attribute in the high byte: 0xC9 with attribute 0x1F gives 0x1FC9.
// The masks keep a negative or oversized argument from spilling into the other half.
uint16_t scr_cell(int character, int attribute) {
    return static_cast<uint16_t>((character & 0xFF) | (attribute & 0xFF) << 8);
}

}   // namespace

// Only the low byte of each coordinate counts, so 257 is taken as 1, while 0 becomes -1 and is
// refused. Corners in the wrong order are refused too, not swapped. The rect is filled in even
// when the result is false.
bool scr_rect_from_user(int left, int top, int right, int bottom, ScrRect* rect) {
    rect->left = (left & 0xFF) - 1;
    rect->top = (top & 0xFF) - 1;
    rect->right = (right & 0xFF) - 1;
    rect->bottom = (bottom & 0xFF) - 1;
    return rect->left >= 0 && rect->top >= 0 && rect->left <= rect->right && rect->top <= rect->bottom &&
           rect->right <= scr_last_column && rect->bottom <= scr_last_row;
}

int scr_box(int left, int top, int right, int bottom, int attribute, int top_left, int top_right,
            int bottom_left, int bottom_right, int top_side, int bottom_side, int left_side, int right_side,
            int single_cell) {
    scr_detect();
    // The corners may come in any order.
    int l = left & 0xFF, r = right & 0xFF, t = top & 0xFF, b = bottom & 0xFF;
    // Sorted after the masking, so the order is judged on the values that are really used.
    if (l > r) {
        int x = l;
        l = r;
        r = x;
    }
    if (t > b) {
        int x = t;
        t = b;
        b = x;
    }
    ScrRect box;
    if (!scr_rect_from_user(l, t, r, b, &box)) return -1;

    bool one_column = box.left == box.right, one_row = box.top == box.bottom;
    bool framed = !one_column && !one_row;
    auto put = [attribute](int row, int column, int character) {
        scr_put_cell(scr_at(row, column), scr_cell(character, attribute));
    };
    // A box one cell wide or high has no corners: its ends take the side character and it becomes
    // a plain line, and a box of one cell takes single_cell.
    auto end_cell = [&](int corner) {
        if (one_column && one_row) return single_cell;
        if (one_column) return left_side;
        if (one_row) return top_side;
        return corner;
    };

    put(box.top, box.left, end_cell(top_left));
    if (framed) put(box.top, box.right, top_right);
    put(box.bottom, box.right, end_cell(bottom_right));
    if (framed) put(box.bottom, box.left, bottom_left);
    // These two loops also fill a line between its ends; the opposite sides are left to framed
    // boxes, as in a line they would fall on the same cells.
    for (int c = box.left + 1; c < box.right; c++) put(box.top, c, top_side);
    for (int y = box.top + 1; y < box.bottom; y++) put(y, box.right, right_side);
    if (framed) {
        for (int c = box.left + 1; c < box.right; c++) put(box.bottom, c, bottom_side);
        for (int y = box.top + 1; y < box.bottom; y++) put(y, box.left, left_side);
    }
    return 0;
}

int scr_box_double(int left, int top, int right, int bottom, int attribute) {
    return scr_box(left, top, right, bottom, attribute, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xCD, 0xBA, 0xBA, 0x09);
}

int scr_box_single(int left, int top, int right, int bottom, int attribute) {
    return scr_box(left, top, right, bottom, attribute, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xC4, 0xB3, 0xB3, 0xF9);
}

// One blank per row, spread over the row by copying the row onto itself one
// cell to the right: each copy reads the cell written just before it.
int scr_fill(int left, int top, int right, int bottom, int attribute) {
    scr_detect();
    ScrRect rect;
    if (!scr_rect_from_user(left, top, right, bottom, &rect)) return -1;
    int width = rect.right - rect.left + 1;
    for (int row = rect.top; row <= rect.bottom; row++) {
        scr_put_cell(scr_at(row, rect.left), scr_cell(' ', attribute));
        // The copy must run from left to right: at column 10 with width 4, cells 11, 12 and 13 are
        // read from 10, 11 and 12. A move that preserved overlapping source cells would spread the
        // old contents instead.
        scr_move_cells(scr_at(row, rect.left + 1), scr_at(row, rect.left), width - 1, false);
    }
    return 0;
}

int scr_set_attr(int left, int top, int right, int bottom, int attribute) {
    scr_detect();
    ScrRect rect;
    if (!scr_rect_from_user(left, top, right, bottom, &rect)) return -1;
    int width = rect.right - rect.left + 1;
    for (int row = rect.top; row <= rect.bottom; row++)
        scr_put_attrs(scr_at(row, rect.left), width, static_cast<uint8_t>(attribute));
    return 0;
}

// Moves the region's contents by count rows or columns; what the move
// leaves behind keeps its old cells for the caller to draw over.
int scr_scroll(int top, int left, int bottom, int right, int direction, int count) {
    // The same numbering, 0 to 3, as the move directions in effects_slides.cpp, which arrive here
    // through eff_move; both must change together.
    enum { up, down, to_left, to_right };
    count &= 0xFF;
    if (right > scr_last_column || bottom > scr_last_row || top < 0 || left < 0) return 4;
    if (direction < up || direction > to_right) return 1;
    int height = bottom - top + 1, width = right - left + 1;
    if (direction == up || direction == down) {
        // A single row has nowhere to move vertically and counts as done, whatever the count.
        if (top == bottom) return 0;
        if (height - count <= 0) return 2;
        if (right < left) return 3;
        // Starts at the edge the contents move towards, so each row is read before it is
        // overwritten. Rows 5 to 9 moved up by 2: 7 goes to 5, 8 to 6, 9 to 7, and rows 8 and 9
        // keep their old cells.
        for (int i = 0; i < height - count; i++) {
            if (direction == up)
                scr_move_cells(scr_at(top + i, left), scr_at(top + count + i, left), width, false);
            else
                scr_move_cells(scr_at(bottom - i, left), scr_at(bottom - count - i, left), width, false);
        }
        return 0;
    }
    if (width - count <= 0) return 3;
    if (bottom < top) return 2;
    // Within a row the overlap decides the copy direction: a move to the right passes the
    // right-hand ends and true to copy backwards, or it would read cells it had just written.
    for (int row = top; row <= bottom; row++) {
        if (direction == to_left)
            scr_move_cells(scr_at(row, left), scr_at(row, left + count), width - count, false);
        else
            scr_move_cells(scr_at(row, right), scr_at(row, right - count), width - count, true);
    }
    return 0;
}

int scr_capture(int left, int top, int right, int bottom, int slot) {
    scr_detect();
    ScrRect rect;
    if (!scr_rect_from_user(left, top, right, bottom, &rect) || slot < 0 || slot >= slot_count) return -1;
    int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
    // Each read hands back the place for the next row, so the rows lie packed without gaps, width
    // cells apiece.
    uint8_t* dest = img_buffer;
    for (int row = rect.top; row <= rect.bottom; row++)
        dest = scr_read_cells(scr_at(row, rect.left), width, dest);
    img_store(rect.left, rect.top, width, height, slot);
    return 0;
}
