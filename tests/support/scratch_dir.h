// The tests' scratch directory: a fresh directory under /tmp that is the
// process's current directory while the helper lives, removed with all it
// holds afterwards (also when the test fails: a failed assertion or an
// exception still runs the destructor).
#pragma once
#include <string>
#include <string_view>

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    // The directory's host path, without symbolic links.
    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
    std::string previous_;
};
