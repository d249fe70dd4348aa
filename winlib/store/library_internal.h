// Between the window library and the window loader.
#pragma once
#include <cstring>

// A name or path of at most 79 characters, with room for ".WLB" or ".WIN".
constexpr int max_name_length = 79;
constexpr int name_buffer_size = max_name_length + 1 + 4;

// Copies `name` into `buffer` (name_buffer_size bytes); false when it is
// longer than 79 characters.
inline bool copy_name(char* buffer, const char* name) {
    size_t length = std::strlen(name);
    if (length > static_cast<size_t>(max_name_length)) return false;
    std::memcpy(buffer, name, length + 1);
    return true;
}

// Bytes read of the member that the last successful wl_find brought into
// the image buffer.
int wl_member_bytes();
