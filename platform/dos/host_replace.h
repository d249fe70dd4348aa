// Replacing a host file so that a failed write never costs the old one: the
// new bytes go to a hidden file beside it (a name starting with '.'), which
// takes its place only when all of them are written. The replaced file's
// permission bits and owner carry over; a symbolic link keeps naming its
// target, which gets the new bytes. Where a new file cannot take the old
// one's place (a file of several hard links, one whose owner cannot be
// kept, one mounted over its name, a directory where no file can be made)
// the file is emptied and written in place instead.
#pragma once
#include <string>

struct HostReplacement {
    std::string target;      // the file that gets the new bytes (a symbolic link followed; absolute)
    std::string temporary;   // the hidden new file beside it (absolute); empty: written in place
    bool fresh = false;      // the target was not there at the start: only a new name may be made
};

// Begins replacing `path`, which need not exist yet. `flags` are open()'s
// access mode and its other flags (O_WRONLY or O_RDWR, O_CLOEXEC ...). A
// descriptor for the new bytes, or -1 with errno (nothing is then left).
int host_replace_begin(const char* path, int flags, HostReplacement* replacement);
// Once the descriptor is closed: the new file takes the target's place.
// 0, or -1 with errno when it could not (the new file is then removed and
// the target is as it was; EEXIST when a target that was not there at the
// start has been made meanwhile: that file is never replaced).
int host_replace_commit(HostReplacement* replacement);
// Once the descriptor is closed: the new file is removed and the target
// keeps its bytes (a file written in place keeps what was written).
void host_replace_abandon(HostReplacement* replacement);
// For the handler of a signal that ends the process: removes every new
// file not yet committed or abandoned. Safe in a signal handler.
void host_replace_abandon_all();
