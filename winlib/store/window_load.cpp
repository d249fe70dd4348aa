// Loading a window image by name: a window name is looked up in the
// library and, failing that, tried as a window file in the current
// directory; a name with '.', ':' or '\' is a file name from the start.
#include <cstring>

#include "mxwin.h"
#include "platform/dos.h"
#include "platform/dos_crt.h"
#include "winlib/store/library_internal.h"
#include "winlib/store/screen_record.h"

namespace {
constexpr int invalid_data = 13;   // DOS's code for invalid data
constexpr int no_memory = 8;       // DOS's code for insufficient memory: the store is full

void upper_case(char* name) {
    for (; *name; ++name)
        if (*name >= 'a' && *name <= 'z') *name = static_cast<char>(*name - 'a' + 'A');
}

bool is_file_name(const char* name) { return std::strpbrk(name, ".:\\") != nullptr; }

// A window file: the record and nothing else. 0, or the code to return.
int read_window_file(char* name) {
    if (!std::strchr(name, '.')) std::strcat(name, ".WIN");
    uint16_t handle;
    int code = dos_open(name, 0, &handle);
    if (code != 0) {
        dos_errno = code;
        return code;
    }
    uint16_t done = 0;
    code = dos_read(handle, img_buffer, img_buffer_size, &done);
    if (code != 0) {
        dos_errno = code;
        dos_close(handle);
        return code;
    }
    if (!record_is_valid(img_buffer, done, true)) {
        dos_close(handle);
        return invalid_data;
    }
    code = dos_close(handle);
    if (code != 0) {
        dos_errno = code;
        return code;
    }
    return 0;
}
}

int win_load(const char* name, int slot) {
    dos_errno = 0;
    char file[name_buffer_size];
    if (!copy_name(file, name)) {
        dos_errno = dos_enotdir;   // longer than DOS takes: path not found
        return dos_enotdir;
    }
    upper_case(file);

    if (!is_file_name(file) && wl_find(file)) {
        if (!record_is_valid(img_buffer, wl_member_bytes(), false)) return invalid_data;
    } else {
        int code = read_window_file(file);
        if (code != 0) return code;
    }
    return slot_put_record(slot) == 0 ? 0 : no_memory;
}
