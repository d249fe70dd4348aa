// The host's open, close, rename, renameat2 and chdir as the DOS layer
// calls them, for targets linked with -Wl,--wrap= each of them
// (a file replaced is written as a new file and renamed over the old one):
// the program is kept
// in a directory of its own (a chdir out of it is refused, as for a
// directory the user may not enter), a file opened for writing outside it
// is a finding, and what it creates or empties, and what it holds open, is
// known.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <map>
#include <set>

#include "fuzz/fuzz_support.h"

namespace fuzz {

inline std::string root;                              // nothing is written outside it; empty: no guard
inline std::set<std::string> written;                 // files created or emptied
inline std::map<int, std::pair<dev_t, ino_t>> held;   // descriptors opened, and their files
inline dev_t library_device = 0;                      // a file that may be emptied while open: the
inline ino_t library_inode = 0;                       // library (the user may replace it)
// Called before a rename of `from` over `to` (canonical paths), while
// `from` still holds its bytes.
inline void (*on_rename)(const std::string& from, const std::string& to) = nullptr;

inline std::string canonical_of(const char* path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(path), ec);
    return ec ? std::string() : p.string();
}

inline bool inside(const std::string& path) { return path == root || path.rfind(root + "/", 0) == 0; }

// The guard for a run in `directory`.
inline void guard_directory(const std::string& directory) {
    root = canonical_of(directory.c_str());
    written.clear();
    held.clear();
    library_device = 0;
    library_inode = 0;
}

inline void end_guard() {
    root.clear();
    written.clear();
    held.clear();
}

}   // namespace fuzz

extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __real_chdir(const char* path);
extern "C" int __real_close(int fd);
extern "C" int __real_rename(const char* from, const char* to);
extern "C" int __real_renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags);

extern "C" int __wrap_open(const char* path, int flags, ...) {
    using namespace fuzz;
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    // Creating or emptying writes a file; an input is opened for reading
    // and writing ("r+b") and must stay as it is.
    bool writes = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
    bool replaces = (flags & (O_CREAT | O_TRUNC)) != 0;
    if (writes && !root.empty()) {
        std::string where = canonical_of(path);
        if (!inside(where)) fail("the program opened a file for writing outside its directory", where);
        struct stat st;
        if ((flags & O_TRUNC) && stat(path, &st) == 0)
            for (const auto& [fd, file] : held)
                if (file.first == st.st_dev && file.second == st.st_ino &&
                    !(st.st_dev == library_device && st.st_ino == library_inode))
                    fail("the program emptied a file that it holds open", where);
        if (replaces) written.insert(where);
    }
    int fd = __real_open(path, flags, mode);
    struct stat st;
    if (fd >= 0 && !root.empty() && fstat(fd, &st) == 0) held[fd] = {st.st_dev, st.st_ino};
    return fd;
}

extern "C" int __wrap_close(int fd) {
    fuzz::held.erase(fd);
    return __real_close(fd);
}

namespace fuzz {
// A file renamed over another writes that one.
inline void note_rename(const char* from, const char* to) {
    if (root.empty()) return;
    std::string where = canonical_of(to);
    if (!inside(where)) fail("the program renamed a file outside its directory", where);
    if (on_rename) on_rename(canonical_of(from), where);
    written.insert(where);
}
}   // namespace fuzz

extern "C" int __wrap_rename(const char* from, const char* to) {
    fuzz::note_rename(from, to);
    return __real_rename(from, to);
}

// The no-replace rename of a name that was new at the start.
extern "C" int __wrap_renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
    fuzz::note_rename(from, to);
    return __real_renameat2(from_dir, from, to_dir, to, flags);
}

extern "C" int __wrap_chdir(const char* path) {
    if (!fuzz::root.empty() && !fuzz::inside(fuzz::canonical_of(path))) {
        errno = EACCES;
        return -1;
    }
    return __real_chdir(path);
}
