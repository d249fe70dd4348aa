// Window library files and window files written byte by byte for the
// library's tests, in a scratch directory (ScratchDir) that is the current one.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mxwin.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/window_record.h"

struct Member {
    std::string name;   // at most 8 bytes; written as given
    Bytes record;
};

// Header, directory in the order given (the caller sorts), then members.
inline Bytes make_library(const std::vector<Member>& members) {
    size_t count = members.size();
    Bytes file = {1, 0, static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
    uint32_t offset = static_cast<uint32_t>(4 + 12 * count);
    for (const Member& m : members) {
        for (size_t i = 0; i < 8; ++i)
            file.push_back(i < m.name.size() ? static_cast<uint8_t>(m.name[i]) : 0);
        for (int b = 0; b < 4; ++b) file.push_back(static_cast<uint8_t>(offset >> (8 * b)));
        offset += static_cast<uint32_t>(m.record.size());
    }
    for (const Member& m : members) file.insert(file.end(), m.record.begin(), m.record.end());
    return file;
}

inline void write_file(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
