// A host file replaced through a hidden new file beside it, put in its
// place by rename() once complete, so that the old bytes stay whole until
// then.
#include "platform/dos/host_replace.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The new files not yet settled, by name, for host_replace_abandon_all: a
// plain table a signal handler can read at any moment (a slot's name is
// complete before the slot is marked in use).
constexpr int pending_slots = 32;
char pending_names[pending_slots][PATH_MAX];
volatile sig_atomic_t pending_used[pending_slots];

void note_pending(const std::string& name) {
    if (name.size() >= PATH_MAX) return;
    for (int i = 0; i < pending_slots; ++i)
        if (!pending_used[i]) {
            std::memcpy(pending_names[i], name.c_str(), name.size() + 1);
            pending_used[i] = 1;
            return;
        }
}

void forget_pending(const std::string& name) {
    for (int i = 0; i < pending_slots; ++i)
        if (pending_used[i] && name == pending_names[i]) pending_used[i] = 0;
}

// `path` from the root, so that a change of the current directory before
// the commit cannot move it.
std::string absolute(const char* path) {
    if (path[0] == '/') return path;
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return path;
    std::string full = std::string(cwd) + "/" + path;
    std::free(cwd);
    return full;
}

// The new file's name: '.', the target's name (cut to fit a directory
// entry) and six random characters, so that it is hidden from directory
// searches and says whose it is, should it ever be left.
std::string temporary_name(const std::string& target) {
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    constexpr size_t room = NAME_MAX - sizeof ".." - 6;
    if (name.size() > room) name.resize(room);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char noise[6] = {};
    if (getrandom(noise, sizeof noise, 0) != static_cast<ssize_t>(sizeof noise))
        for (unsigned char& n : noise) n = static_cast<unsigned char>(std::rand());
    std::string tail;
    for (unsigned char n : noise) tail += letters[n % (sizeof letters - 1)];
    return dir + "." + name + "." + tail;
}

// A file mounted over its name (a bind mount, as a container is given one
// file) is on a mount of its own: rename() cannot put another file there.
bool mounted_on_its_name(const std::string& target) {
    size_t slash = target.rfind('/');
    std::string dir = slash == 0 ? "/" : target.substr(0, slash);
    struct statx file {
    }, parent{};
    if (statx(AT_FDCWD, target.c_str(), 0, STATX_MNT_ID, &file) != 0 ||
        statx(AT_FDCWD, dir.c_str(), 0, STATX_MNT_ID, &parent) != 0)
        return false;
    if (!(file.stx_mask & parent.stx_mask & STATX_MNT_ID)) return false;
    return file.stx_mnt_id != parent.stx_mnt_id;
}

int write_in_place(const char* path, int flags, HostReplacement* r) {
    r->target = absolute(path);
    r->temporary.clear();
    return open(path, flags | O_CREAT | O_TRUNC, 0666);
}

// The new file, with the old one's owner and permission bits when there is
// an old one; -1 when it cannot be made so.
int make_beside(const std::string& target, int flags, const struct stat* old, std::string* made) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = temporary_name(target);
        int fd = open(name.c_str(), flags | O_CREAT | O_EXCL, old ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        if (old) {
            struct stat now;
            // The owner first: a change of owner clears the set-id bits.
            bool kept = fstat(fd, &now) == 0 &&
                        ((now.st_uid == old->st_uid && now.st_gid == old->st_gid) ||
                         fchown(fd, old->st_uid, old->st_gid) == 0) &&
                        fchmod(fd, old->st_mode & 07777) == 0;
            if (!kept) {
                close(fd);
                unlink(name.c_str());
                return -1;
            }
        }
        *made = name;
        note_pending(name);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// A new name only: a file made there since the start (by another program,
// or under another case on a folder that ignores case) is never replaced.
// A file system without the no-replace rename gets a link, which also
// fails where a file is.
int rename_as_new(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (link(from.c_str(), to.c_str()) != 0) return -1;
    unlink(from.c_str());
    return 0;
}

}   // namespace

int host_replace_begin(const char* path, int flags, HostReplacement* r) {
    flags &= ~(O_CREAT | O_EXCL | O_TRUNC);
    std::string target = absolute(path);
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        // The link stays; its target gets the new bytes.
        char* resolved = realpath(path, nullptr);
        if (!resolved) return write_in_place(path, flags, r);   // a link to nothing: made through it
        target = resolved;
        std::free(resolved);
    }
    bool exists = stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return write_in_place(path, flags, r);
    // Other names of the file would keep the old bytes: it is written where it is.
    if (exists && (!S_ISREG(st.st_mode) || st.st_nlink > 1 || mounted_on_its_name(target)))
        return write_in_place(path, flags, r);
    std::string temporary;
    int fd = make_beside(target, flags, exists ? &st : nullptr, &temporary);
    if (fd < 0) return write_in_place(path, flags, r);
    r->target = target;
    r->temporary = temporary;
    r->fresh = !exists;
    return fd;
}

int host_replace_commit(HostReplacement* r) {
    if (r->temporary.empty()) return 0;
    int rc =
        r->fresh ? rename_as_new(r->temporary, r->target) : rename(r->temporary.c_str(), r->target.c_str());
    int saved = errno;
    if (rc != 0) unlink(r->temporary.c_str());
    forget_pending(r->temporary);
    r->temporary.clear();
    errno = saved;
    return rc;
}

void host_replace_abandon(HostReplacement* r) {
    if (!r->temporary.empty()) {
        unlink(r->temporary.c_str());
        forget_pending(r->temporary);
    }
    r->temporary.clear();
}

void host_replace_abandon_all() {
    for (int i = 0; i < pending_slots; ++i)
        if (pending_used[i]) {
            unlink(pending_names[i]);
            pending_used[i] = 0;
        }
}
