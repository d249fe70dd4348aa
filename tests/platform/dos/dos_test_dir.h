// A fresh temporary directory as the process's current directory, with the
// DOS file layer reset around each test.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/pc/pc_internal.h"
#include "tests/support/scratch_dir.h"

class DosDir : public ::testing::Test {
protected:
    ScratchDir scratch;
    std::string root = scratch.path();   // the temporary directory's host path

    void SetUp() override { dos_files_reset(); }
    void TearDown() override { dos_files_reset(); }

    static void make_file(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
        std::ofstream(name, std::ios::binary) << bytes;
        chmod(name.c_str(), mode);
    }
    static void make_dir(const std::string& name) { std::filesystem::create_directories(name); }
    static std::string host_bytes(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool host_exists(const std::string& name) {
        struct stat st;
        return lstat(name.c_str(), &st) == 0;
    }
    // The temporary directory as a DOS path from the drive's root: C:\tmp\mxdos...
    std::string dos_root() const {
        std::string text = "C:" + root;
        for (char& c : text)
            if (c == '/') c = '\\';
        return text;
    }
};
