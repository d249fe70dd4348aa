// The C runtime's access test and current directory, resolving names as
// the open does, so that "no such file" is never followed by an open that
// finds one.
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>

#include "platform/dos.h"
#include "platform/dos/dos_path.h"
#include "platform/dos_crt.h"

namespace {
int fail(int error) {
    dos_errno = error;
    return -1;
}
}   // namespace

int dos_access(const char* name, int mode) {
    if (mode & ~6) return fail(dos_einval);
    if (!*name) return fail(dos_enoent);
    DosResolved r = dos_resolve(name);
    if (r.missing) return fail(dos_enoent);
    if (!r.found_stat) return fail(dos_eacces);
    bool directory = S_ISDIR(r.st.st_mode);
    if (!directory && r.name.empty()) return fail(dos_enoent);
    if (mode == 0) return 0;
    // A directory is never opened as a file, nor anything else that is
    // not a file; a read-only file is never written, root or not.
    if (directory) return fail(dos_eacces);
    if (!S_ISREG(r.st.st_mode)) return fail(dos_enodev);
    if ((mode & 2) && (dos_mode_readonly(r.st) || access(r.host.c_str(), W_OK) != 0)) return fail(dos_eacces);
    if ((mode & 4) && access(r.host.c_str(), R_OK) != 0) return fail(dos_eacces);
    return 0;
}

char* dos_getcwd(char* buffer, int size) {
    if (!buffer || size <= 0) {
        dos_errno = dos_einval;
        return nullptr;
    }
    char path[64];
    size_t need = 0;
    if (dos_get_cwd(0, path) == 0) need = 3 + std::strlen(path) + 1;
    if (need == 0 || need > static_cast<size_t>(size)) {
        dos_errno = dos_erange;
        return nullptr;
    }
    std::memcpy(buffer, "C:\\", 3);
    std::memcpy(buffer + 3, path, need - 3);
    return buffer;
}
