// Between the modules of the window store: the store's own records.
#pragma once
#include <cstdint>

#include "winlib/store/screen_record.h"

constexpr int store_encode_limit = 4007;   // the encoded data of one record in the store

// The record in a slot, or nullptr when the slot is empty or not a slot.
uint8_t* store_record(int slot);

// For img_store: the next free place in the store, and taking the record
// of `size` bytes written there into the (empty) slot.
uint8_t* store_next_free();
void store_commit(int slot, int size);
