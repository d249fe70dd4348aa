// What the fuzz targets share: a scratch directory that is the current one
// for the whole process, a reader over the input, screens compared cell by
// cell, and the way a finding ends the run.
#pragma once
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/host.h"

namespace fuzz {

// A finding: libFuzzer keeps the input that led here.
[[noreturn]] inline void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "\nFINDING: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// The scratch directory's path once it is made.
inline std::string made_scratch;

inline void remove_scratch() {
    if (made_scratch.empty()) return;
    std::error_code gone;
    std::filesystem::current_path("/", gone);
    std::filesystem::remove_all(made_scratch, gone);
}

// A replay of the corpus (a test) that fails, by a finding or a sanitizer's
// report, both of which abort, still removes it. The process is ending
// anyway: the handler's calls need not be safe in one, only finish.
inline void remove_scratch_and_abort(int number) {
    remove_scratch();
    std::signal(number, SIG_DFL);
    std::raise(number);
}

// Created once under $TMPDIR (or /tmp) and made the current directory; the
// DOS layer resolves every relative name in it. Removed when the process
// ends normally; a crash under libFuzzer leaves it for a look.
inline const std::filesystem::path& scratch() {
    // Never destroyed, so that the handler at exit still finds it.
    static const std::filesystem::path* path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mx-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) fail("cannot make a scratch directory", pattern);
        auto* made = new std::filesystem::path(std::filesystem::canonical(pattern));
        std::error_code ec;
        std::filesystem::current_path(*made, ec);
        if (ec) fail("cannot enter the scratch directory", pattern);
        made_scratch = made->string();
        std::atexit(remove_scratch);
#ifdef MX_FUZZ_REPLAY
        std::signal(SIGABRT, remove_scratch_and_abort);
#endif
        return made;
    }();
    return *path;
}

// Back in the scratch directory (a run may have changed the current one),
// and empty.
inline void clear_scratch() {
    const std::filesystem::path& dir = scratch();
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    if (ec) fail("cannot enter the scratch directory", dir.string());
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(entry.path(), ec);
    }
}

inline void write_file(const std::string& name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) fail("cannot write a scratch file", name);
    if (size && std::fwrite(data, 1, size, f) != size) fail("short write of a scratch file", name);
    std::fclose(f);
}

inline std::vector<uint8_t> read_file(const std::string& name) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return bytes;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

// The input taken byte by byte; past its end every read gives 0.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool done() const { return at >= size; }
    size_t left() const { return done() ? 0 : size - at; }
    uint8_t byte() { return done() ? 0 : data[at++]; }
    uint16_t word() {
        uint16_t low = byte();
        return static_cast<uint16_t>(low | byte() << 8);
    }
};

// The 4,000 bytes of the screen that the adapter shows.
inline std::vector<uint8_t> screen_cells() {
    const uint8_t* video = pc_adapter_memory();
    return std::vector<uint8_t>(video, video + 4000);
}

// The first cell where two screens differ, as "row r, column c: was .., is ..".
inline std::string screen_difference(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
    for (size_t i = 0; i + 1 < before.size() && i + 1 < after.size(); i += 2) {
        if (before[i] == after[i] && before[i + 1] == after[i + 1]) continue;
        char text[96];
        std::snprintf(text, sizeof text, "row %zu, column %zu: was %02X/%02X, is %02X/%02X", i / 160,
                      i % 160 / 2, before[i], before[i + 1], after[i], after[i + 1]);
        return text;
    }
    return {};
}

// A screen of every character in changing attributes, so that a cell put
// back wrong shows.
inline void fill_screen_pattern(uint8_t seed) {
    uint8_t* video = pc_adapter_memory();
    for (int i = 0; i < 2000; ++i) {
        video[2 * i] = static_cast<uint8_t>(i * 7 + seed);
        video[2 * i + 1] = static_cast<uint8_t>(i / 80 * 16 + i % 16 + seed);
    }
}

}   // namespace fuzz

// The targets work in their scratch directory, so libFuzzer's own paths (the
// corpus directories and files, the artifact prefix) are made absolute
// before it reads them; crashes are kept where the fuzzer was started.
// A target may define MX_FUZZ_OPTIONS before including this file: libFuzzer
// flags, separated by blanks, that come before those of the command line
// (which win).
#ifndef MX_FUZZ_OPTIONS
#define MX_FUZZ_OPTIONS ""
#endif
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    std::string here = std::filesystem::current_path().string() + "/";
    bool prefix = false;
    std::vector<std::string> given(*argv, *argv + *argc);
    std::string options = MX_FUZZ_OPTIONS;
    size_t at = 1;
    for (size_t start = 0; start < options.size();) {
        size_t end = options.find(' ', start);
        if (end == std::string::npos) end = options.size();
        if (end > start)
            given.insert(given.begin() + static_cast<long>(at++), options.substr(start, end - start));
        start = end + 1;
    }
    for (size_t i = 0; i < given.size(); ++i) {
        std::string a = given[i];
        for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-seed_inputs="}) {
            size_t n = std::strlen(flag);
            if (a.compare(0, n, flag) == 0 && a.size() > n && a[n] != '/') a = flag + here + a.substr(n);
        }
        if (i > 0 && !a.empty() && a[0] != '-' && a[0] != '/') a = here + a;
        prefix = prefix || a.rfind("-artifact_prefix=", 0) == 0 || a.rfind("-exact_artifact_path=", 0) == 0;
        args.push_back(a);
    }
    if (!prefix) args.push_back("-artifact_prefix=" + here);
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
    return 0;
}
