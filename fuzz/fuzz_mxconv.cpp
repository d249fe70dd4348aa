// Fuzz target: mxconv's command line with its standard streams, in a
// directory of a few files (binary and text, a bad text, a read-only file,
// a symbolic link, a subdirectory). The input is the words of the command
// line (from a table of options, directions and names, or made of name
// characters), which standard streams are closed, and the bytes of
// standard input and of two of the files. Conversions run in this process,
// one at a time.
//
// Must hold: the status is 0 to 3; a failure says why on standard error and
// a success says nothing there; no file changes but an output the command
// line names, an existing one only with -f; no hidden file is left; no
// stream and no descriptor stays open.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/dos_crt.h"
#include "tools/mxconv/mxconv.h"

namespace {

const char* const words[] = {
    "int2asc",
    "prn2asc",
    "asc2int",
    "asc2prn",
    "-f",
    "-q",
    "-o",
    "-j",
    "1",
    "3",
    "--",
    "-",
    "-fq",
    "--force",
    "--quiet",
    "--jobs=2",
    "--output-dir=DIR",
    "--output-dir",
    "--help",
    "--version",
    "-x",
    "--bogus",
    "-j0",
    "A.INT",
    "B.ASC",
    "BAD.ASC",
    "DATA.INT",
    "DATA.ASC",
    "DATA.PRN",
    "RO.INT",
    "LINK.INT",
    "DIR",
    "DIR/C.PRN",
    "NONE.INT",
    "x:y.int",
    "a*b.int",
    "q?.ASC",
    "trailing.",
    "./A.INT",
    "DIR/",
    "/dev/null",
    "/dev/full",
};
constexpr size_t word_count = sizeof words / sizeof words[0];

// A name of the command's own: any character a name may hold but '/', so
// that it stays in the directory.
std::string made_word(fuzz::Reader& in) {
    static const char letters[] = "ABINTSCPRabint.*?:-_ \t\x80";
    std::string w;
    for (int n = in.byte() % 12; n > 0; --n) w += letters[in.byte() % (sizeof letters - 1)];
    return w;
}

int memory_file(const char* name, const uint8_t* data, size_t size) {
    int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) fuzz::fail("memfd_create");
    if (size && write(fd, data, size) != static_cast<ssize_t>(size)) fuzz::fail("memfd write");
    lseek(fd, 0, SEEK_SET);
    return fd;
}

std::string memory_bytes(int fd) {
    std::string bytes;
    lseek(fd, 0, SEEK_SET);
    char chunk[4096];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<size_t>(n));
    return bytes;
}

// Every file of the scratch directory and of its subdirectory, with its bytes.
std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> files;
    for (const char* dir : {".", "DIR"}) {
        DIR* d = opendir(dir);
        if (!d) continue;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string path = std::string(dir) == "." ? name : std::string(dir) + "/" + name;
            struct stat st;
            if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
            std::vector<uint8_t> bytes = fuzz::read_file(path);
            files[path] = S_ISLNK(st.st_mode) ? "<link>" : std::string(bytes.begin(), bytes.end());
        }
        closedir(d);
    }
    return files;
}

int open_descriptors() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    if (!d) return -1;
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
    return n;
}

// The path of a file in the scratch directory as the snapshot names it.
std::string in_scratch(const std::string& name) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(name, ec);
    if (!ec) p = std::filesystem::weakly_canonical(p, ec);
    return ec ? name : p.lexically_relative(fuzz::scratch()).string();
}

void set_up(const std::string& data) {
    fuzz::clear_scratch();
    auto put = [](const std::string& name, const std::string& bytes) {
        fuzz::write_file(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    put("A.INT", std::string("\x01\x00\x02\x00\xff\xff\x00\x80\x07\x00\x08\x00\x09\x00\x0a", 15));
    put("B.ASC", "     1     2     3     4     5     6     7\r\n");
    put("BAD.ASC", "  12  x\r\n");
    put("DATA.INT", data);
    put("DATA.ASC", data);
    put("DATA.PRN", data);
    put("RO.INT", "\x05\x00");
    chmod("RO.INT", 0444);
    if (symlink("A.INT", "LINK.INT") != 0) fuzz::fail("symlink");
    mkdir("DIR", 0755);
    put("DIR/C.PRN", std::string(24, '\x11'));
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::scratch();
    fuzz::Reader in{data, size};
    uint8_t flags = in.byte();
    std::vector<std::string> args{"mxconv"};
    for (int n = in.byte() % 10; n > 0; --n) {
        uint8_t b = in.byte();
        args.push_back(b < word_count * 2 ? words[b % word_count] : made_word(in));
    }
    std::string rest(reinterpret_cast<const char*>(data) + in.at, in.left());
    set_up(rest);
    std::map<std::string, std::string> before = snapshot();
    int descriptors = open_descriptors();

    int in_fd = memory_file("stdin", reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
    int out_fd = memory_file("stdout", nullptr, 0);
    int err_fd = memory_file("stderr", nullptr, 0);
    MxStreams streams{flags & 1 ? -1 : in_fd, flags & 2 ? -1 : out_fd, err_fd};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    MxOptions options;
    int status = mx_parse(static_cast<int>(args.size()), argv.data(), streams, &options);
    std::vector<MxJob> jobs;
    if (status < 0) {
        jobs = mx_jobs(options);
        // /dev/full reads as zeros without end: an input for ever, as asked.
        for (const MxJob& job : jobs)
            if (job.in == "/dev/full") jobs.clear();
        status = jobs.empty() ? mx_ok : mx_run(options, jobs, 1, streams);
    }
    std::string err = memory_bytes(err_fd), out = memory_bytes(out_fd);
    close(in_fd);
    close(out_fd);
    close(err_fd);

    std::string line;
    for (const std::string& a : args) line += "'" + a + "' ";
    if (status < 0 || status > 3) fuzz::fail("a status out of 0..3", line);
    if (status != 0 && err.empty()) fuzz::fail("a failure without a message", line);
    if (status == 0 && !err.empty()) fuzz::fail("a message from a success", line + "\n" + err);
    if (dos_fcloseall() != 0) fuzz::fail("a stream left open", line);
    if (open_descriptors() != descriptors) fuzz::fail("a descriptor left open", line);

    std::set<std::string> outputs;
    for (const MxJob& job : jobs)
        if (job.out != "-") outputs.insert(in_scratch(job.out));
    // A link names its target: the target is the file that changes.
    if (outputs.count("LINK.INT")) outputs.insert("A.INT");
    std::map<std::string, std::string> after = snapshot();
    for (const auto& [name, bytes] : after) {
        auto old = before.find(name);
        bool changed = old == before.end() || old->second != bytes;
        if (!changed) continue;
        bool hidden = name[0] == '.' || name.find("/.") != std::string::npos;
        if (!outputs.count(name))
            fuzz::fail(hidden ? "a hidden file left behind" : "a file changed that is no output",
                       line + "\n" + name);
        if (old != before.end() && !options.force)
            fuzz::fail("an existing file replaced without -f", line + name);
    }
    for (const auto& [name, bytes] : before)
        if (!after.count(name)) fuzz::fail("a file gone", line + name);
    return 0;
}
