// Screen image records, window libraries and window files as bytes, made
// and read with the window store's own encoder, decoder and record check,
// so that the tool and the program never disagree.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/wlbuild/window_source.h"

using Bytes = std::vector<uint8_t>;

// The record of a window: encoded, or raw for a full screen that does not
// shrink below 4,004 bytes (or is marked raw). False with a message.
bool record_of(const Window& window, Bytes& record, std::string& error);

// The window in a record of `size` bytes; `exact` when nothing may follow
// it (a window file). False with a message.
bool window_of(const uint8_t* record, size_t size, bool exact, const std::string& name, Window& window,
               std::string& error);

// A library of the windows: the directory sorted by signed-byte name order
// and the members after it in that order. False with a message.
bool library_of(std::vector<Window> windows, Bytes& library, std::string& error);

struct LibraryEntry {
    std::string name;
    uint32_t offset;
};

// The directory of a library file. False with a message.
bool directory_of(const Bytes& library, std::vector<LibraryEntry>& entries, std::string& error);

// A member's record: the bytes from its offset, at most 4,010.
bool member_window(const Bytes& library, const LibraryEntry& entry, Window& window, std::string& error);

bool read_file(const std::string& path, Bytes& bytes, std::string& error);
bool write_file(const std::string& path, const Bytes& bytes, std::string& error);
