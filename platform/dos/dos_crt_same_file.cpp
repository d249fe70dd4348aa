// Whether a name reaches a file that is already open: by device and inode,
// so that case and links cannot hide it.
#include <sys/stat.h>

#include "platform/dos.h"
#include "platform/dos_crt.h"

int dos_same_file(const char* name, int handle) {
    if (handle < 0 || handle > 0xFFFF) return -1;
    int fd = dos_host_fd(static_cast<uint16_t>(handle));
    char path[4096];
    struct stat open_file, named;
    if (fd < 0 || fstat(fd, &open_file) != 0) return -1;
    if (!dos_host_path(name, path, sizeof path) || stat(path, &named) != 0) return 0;
    return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino ? 1 : 0;
}
