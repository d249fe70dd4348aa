// The window store: one area of 8,192 bytes holding screen image records
// packed from its start, and the slot table naming them. Every release
// compacts the store, so the free space is always one piece at the end.
#include <cstring>

#include "mxwin.h"
#include "winlib/reset.h"
#include "winlib/store/store_internal.h"

namespace {
// The store's area, its free-space counter and the slot table.
struct Store {
    uint8_t area[store_size] = {};
    int free_space = store_size;
    uint16_t slot_place[slot_count] = {};   // the record's offset + 1; 0: the slot is empty
};

Store store;

bool is_slot(int slot) { return slot >= 0 && slot < slot_count; }
}

void store_reset_state() { store = Store{}; }

uint8_t* store_record(int slot) {
    if (!is_slot(slot) || store.slot_place[slot] == 0) return nullptr;
    return store.area + store.slot_place[slot] - 1;
}

int store_free_space() { return store.free_space; }

int slot_find_free() {
    // Slot 32 belongs to the file pick list and is never handed out.
    for (int slot = 0; slot < pick_slot; ++slot)
        if (store.slot_place[slot] == 0) return slot;
    return pick_slot;
}

int slot_free(int slot) {
    uint8_t* record = store_record(slot);
    if (!record) return -1;
    int p = store.slot_place[slot] - 1;
    int s = record_data_length(record) + record_header_size;
    store.slot_place[slot] = 0;
    std::memmove(store.area + p, store.area + p + s, static_cast<size_t>(store_size - p - s));
    store.free_space += s;
    // Every record above the released one moved down by s; so do their
    // entries, the pick list's slot 32 included.
    for (uint16_t& place : store.slot_place)
        if (place > p) place = static_cast<uint16_t>(place - s);
    return 0;
}

static int header_byte(int slot, int field) {
    const uint8_t* record = store_record(slot);
    return record ? record[field] : -1;
}

int win_col(int slot) {
    int column = header_byte(slot, rec_column);
    return column < 0 ? -1 : column + 1;
}

int win_row(int slot) {
    int row = header_byte(slot, rec_row);
    return row < 0 ? -1 : row + 1;
}

int win_width(int slot) { return header_byte(slot, rec_width); }
int win_height(int slot) { return header_byte(slot, rec_height); }

int slot_put_record(int slot) {
    if (!is_slot(slot)) return -1;
    slot_free(slot);
    int s = record_data_length(img_buffer) + record_header_size;
    // A record longer than the image buffer cannot have come through it.
    if (s > img_buffer_size || store.free_space < s) return -1;
    int p = store_size - store.free_space;
    std::memcpy(store.area + p, img_buffer, static_cast<size_t>(s));
    store.slot_place[slot] = static_cast<uint16_t>(p + 1);
    store.free_space -= s;
    return 0;
}

// The next free place, where img_store encodes straight into the store.
uint8_t* store_next_free() { return store.area + store_size - store.free_space; }

// The record at the next free place, size bytes long, becomes the slot's.
void store_commit(int slot, int size) {
    store.slot_place[slot] = static_cast<uint16_t>(store_size - store.free_space + 1);
    store.free_space -= size;
}
