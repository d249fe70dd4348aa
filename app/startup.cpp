// Start-up: the window library's path from MELODAX or the current
// directory, and the library opened before the screen is touched.
#include <cstring>

#include "app/app.h"
#include "app/converter.h"
#include "mxwin.h"
#include "platform/dos.h"
#include "platform/dos_crt.h"

char app_name_buf[app_name_size];

namespace {

// The current directory is asked for in the 39 bytes the program always
// gave it; one that does not fit there is still found by the relative name.
constexpr int cwd_ask = 39;

char install_dir[app_dir_size];

bool is_separator(char c) {
    // '/' ends a directory as well on the Linux side.
    return c == '\\' || c == '/';
}

}   // namespace

bool app_library_path(char* path) {
    install_dir[0] = '\0';
    const char* melodax = dos_getenv("MELODAX");
    if (melodax != nullptr && melodax[0] != '\0') {
        size_t length = strlen(melodax);
        size_t needed = length + (is_separator(melodax[length - 1]) ? 0 : 1);
        if (needed >= sizeof install_dir) {
            path[0] = '\0';
            return false;
        }
        memcpy(install_dir, melodax, length + 1);
    } else if (dos_getcwd(install_dir, cwd_ask) == nullptr) {
        install_dir[0] = '\0';   // "MX" alone: the library of the current directory
    }
    size_t length = strlen(install_dir);
    if (length != 0 && !is_separator(install_dir[length - 1])) {
        install_dir[length++] = '\\';
        install_dir[length] = '\0';
    }
    memcpy(path, install_dir, length);
    memcpy(path + length, "MX", 3);
    return true;
}

void app_startup_reset() {
    install_dir[0] = '\0';
    app_name_buf[0] = '\0';
}

int app_main() {
    if (!app_library_path(app_name_buf) || wl_open(app_name_buf) != 0) {
        for (const char* p = "\nCan't open window library!\n"; *p != '\0'; ++p)
            dos_console_out(static_cast<uint8_t>(*p));
        return 0;
    }
    app_main_window();
    return 0;
}
