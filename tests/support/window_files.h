// Window library files and window files written byte by byte for the
// library's tests, in a scratch directory that is the current one.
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

using Bytes = std::vector<uint8_t>;

// A valid record: a width x height image at column, row whose cells all
// hold `ch` with attribute 1Fh.
inline Bytes make_record(int column, int row, int width, int height, uint8_t ch = 'W') {
    std::vector<uint8_t> cells;
    for (int i = 0; i < width * height; ++i) {
        cells.push_back(ch);
        cells.push_back(0x1F);
    }
    Bytes record(7 + 4100);
    int length = img_encode(cells.data(), width * height, record.data() + 7, 4100);
    record.resize(static_cast<size_t>(7 + length));
    record[0] = 3;
    record[1] = static_cast<uint8_t>(length);
    record[2] = static_cast<uint8_t>(length >> 8);
    record[3] = static_cast<uint8_t>(column);
    record[4] = static_cast<uint8_t>(row);
    record[5] = static_cast<uint8_t>(width);
    record[6] = static_cast<uint8_t>(height);
    return record;
}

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

// A fresh scratch directory as the current directory, removed afterwards.
struct ScratchDirectory {
    std::filesystem::path previous, path;
    ScratchDirectory() {
        previous = std::filesystem::current_path();
        char pattern[] = "/tmp/mx-store-XXXXXX";
        path = mkdtemp(pattern);
        std::filesystem::current_path(path);
    }
    ~ScratchDirectory() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(path);
    }
};
