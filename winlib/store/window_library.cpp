// The window library file: a 4-byte header, a directory of 12-byte entries
// sorted by name, and the members' records. Only the header and one block
// of 16 entries are held; the block last read stays for the next search,
// since a program asks for the same few windows again and again.
#include <cstring>

#include "mxwin.h"
#include "platform/dos.h"
#include "platform/dos_crt.h"
#include "winlib/reset.h"
#include "winlib/store/library_internal.h"
#include "winlib/store/screen_record.h"

namespace {
constexpr int header_size = 4;
constexpr int entry_size = 12;
constexpr int block_entries = 16;
constexpr int block_size = block_entries * entry_size;   // 192
constexpr int name_size = 8;

// The open library: its handle, its header, the directory block in memory
// and what the last search read.
struct Library {
    bool open = false;
    uint16_t handle = 0;
    uint8_t header[header_size] = {};
    uint8_t block[block_size] = {};
    int block_first = 0;    // index of the block's first entry, a multiple of 16
    int block_read = 0;     // entries the block's read brought in
    int member_bytes = 0;   // bytes read of the member last found
};

Library library;

int entry_count() { return static_cast<int16_t>(library.header[2] | library.header[3] << 8); }

// Entries that the block at `first` must hold.
int entries_in_block(int first) {
    int rest = entry_count() - first;
    return rest < block_entries ? rest : block_entries;
}

// The entry against the name, as signed bytes over k bytes: <0 the entry is
// smaller, 0 equal, >0 greater. For a name shorter than 8 its terminating
// zero takes part, so MSGBOX is not taken for MSGBOX2.
int compare_entry(int index, const char* name, int k) {
    const uint8_t* entry = library.block + index * entry_size;
    for (int i = 0; i < k; ++i) {
        int e = static_cast<int8_t>(entry[i]), c = static_cast<int8_t>(name[i]);
        if (e != c) return e - c;
    }
    return 0;
}

// Makes the block at `first` the one in memory. A failed or short read
// leaves the block that was there.
bool read_block(int first) {
    uint8_t fresh[block_size];
    uint16_t done = 0;
    if (dos_seek(library.handle, static_cast<uint32_t>(header_size + entry_size * first)) != 0) return false;
    if (dos_read(library.handle, fresh, block_size, &done) != 0) return false;
    if (done < entries_in_block(first) * entry_size) return false;
    std::memcpy(library.block, fresh, block_size);
    library.block_first = first;
    library.block_read = done / entry_size;
    return true;
}

bool read_member(int index) {
    const uint8_t* entry = library.block + index * entry_size;
    uint32_t offset = entry[8] | entry[9] << 8 | entry[10] << 16 | static_cast<uint32_t>(entry[11]) << 24;
    uint16_t done = 0;
    if (dos_seek(library.handle, offset) != 0) return false;
    if (dos_read(library.handle, img_buffer, img_buffer_size, &done) != 0) return false;
    library.member_bytes = done;
    return true;
}

void forget_library() { library = Library{}; }
}

void wl_reset_state() { forget_library(); }

int wl_member_bytes() { return library.member_bytes; }

int wl_open(const char* path) {
    dos_errno = 0;
    char name[name_buffer_size];
    if (!copy_name(name, path)) {
        dos_errno = dos_enotdir;   // longer than DOS takes: path not found
        return -1;
    }
    if (name[0] && !std::strchr(name, '.')) std::strcat(name, ".WLB");

    if (library.open) {
        int code = dos_close(library.handle);
        forget_library();
        if (code != 0) {
            dos_errno = code;
            return -1;
        }
    }
    if (!name[0]) return 0;

    uint16_t handle;
    int code = dos_open(name, 0, &handle);
    if (code != 0) {
        dos_errno = code;
        return -1;
    }
    uint8_t start[header_size + block_size];
    uint16_t done = 0;
    code = dos_read(handle, start, sizeof start, &done);
    if (code != 0 || done < 2 || start[0] != 1 || start[1] != 0) {
        // Not a library: nothing stays open.
        dos_close(handle);
        if (code != 0) dos_errno = code;
        return -1;
    }
    std::memset(library.header, 0, sizeof library.header);
    std::memcpy(library.header, start, done < header_size ? done : header_size);
    std::memcpy(library.block, start + header_size, done > header_size ? done - header_size : 0);
    library.open = true;
    library.handle = handle;
    library.block_first = 0;
    library.block_read = done > header_size ? (done - header_size) / entry_size : 0;
    return 0;
}

bool wl_find(const char* name) {
    // A count of 0 or less is an empty directory; a block that came in
    // short (the file ends inside the directory) answers nothing.
    if (!library.open || entry_count() <= 0) return false;
    if (library.block_read < entries_in_block(library.block_first)) return false;
    char key[name_size] = {};
    size_t length = std::strlen(name);
    std::memcpy(key, name, length < name_size ? length : name_size);
    int k = length < name_size ? static_cast<int>(length) + 1 : name_size;
    int found = -1;

    // Back block by block while the block starts after the name.
    for (;;) {
        int c = compare_entry(0, key, k);
        if (c == 0) return read_member(0);
        if (c < 0) break;
        if (library.block_first == 0 || !read_block(library.block_first - block_entries)) return false;
    }
    // Forward while the block ends before the name.
    int r;
    for (;;) {
        r = entry_count() - library.block_first;
        if (r <= 0) return false;
        int last = (r > block_entries ? block_entries : r) - 1;
        int c = compare_entry(last, key, k);
        if (c == 0) return read_member(last);
        if (c > 0) break;
        if (r <= block_entries || !read_block(library.block_first + block_entries)) return false;
    }
    int scan = r < block_entries ? r : block_entries;
    for (int i = 0; i < scan && found < 0; ++i) {
        int c = compare_entry(i, key, k);
        if (c == 0)
            found = i;
        else if (c > 0)
            return false;
    }
    return found >= 0 && read_member(found);
}
