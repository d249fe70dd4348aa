// Throughput of the record translation against od, a plain fscanf loop and
// the I/O floor (reading the same input and writing as many output bytes,
// nothing else), and its peak memory for two sizes of input. Every run is a
// child process (build/mxconv: the program's own translation over its DOS
// streams), timed by its CPU time (user and system), which a loaded machine
// disturbs far less than the wall clock; each figure is the median of its
// runs. A translation and its floor run in turns, and the multiple is the
// median of each turn's own (of eleven): a machine that slows down or
// speeds up during the run then moves both sides of a multiple alike.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr long long mib = 1024 * 1024;

struct Measure {
    double seconds;   // CPU time, user and system
    long max_rss_kib;
    int status;
};

// argv[0] with stdout sent to `out` (or left alone when empty).
Measure spawn(const std::vector<std::string>& args, const std::string& out = "") {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!out.empty())
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        perror(argv[0]);
        exit(1);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Each run writes a new file, as the first does: `target` (the output
// named among the arguments, or none) is removed before every run. The
// run of median time.
Measure median_of(int runs, const std::vector<std::string>& args, const std::string& out = "",
                  const std::string& target = "") {
    std::vector<Measure> all;
    for (int i = 0; i < runs; ++i) {
        if (!target.empty()) remove(target.c_str());
        all.push_back(spawn(args, out));
        if (all.back().status != 0) {
            fprintf(stderr, "bench: %s failed (%d)\n", args[0].c_str(), all.back().status);
            exit(1);
        }
    }
    std::sort(all.begin(), all.end(),
              [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
    return all[all.size() / 2];
}

// `runs` turns of a translation and its I/O floor, each writing a new file:
// the median time of each, and the median of the turns' multiples.
struct Against {
    Measure ours, floor;
    double multiple;
};

Against against_floor(int runs, const std::vector<std::string>& ours, const std::string& ours_target,
                      const std::vector<std::string>& floor, const std::string& floor_target) {
    std::vector<Measure> a, b;
    std::vector<double> multiples;
    for (int i = 0; i < runs; ++i) {
        a.push_back(median_of(1, ours, "", ours_target));
        b.push_back(median_of(1, floor, "", floor_target));
        multiples.push_back(a.back().seconds / b.back().seconds);
    }
    auto by_time = [](const Measure& x, const Measure& y) { return x.seconds < y.seconds; };
    std::sort(a.begin(), a.end(), by_time);
    std::sort(b.begin(), b.end(), by_time);
    std::sort(multiples.begin(), multiples.end());
    return {a[a.size() / 2], b[b.size() / 2], multiples[multiples.size() / 2]};
}

void make_binary(const std::string& name, long long bytes, uint32_t seed) {
    FILE* f = fopen(name.c_str(), "wb");
    std::mt19937 gen(seed);
    std::vector<uint32_t> block(64 * 1024);
    for (long long done = 0; done < bytes;) {
        for (uint32_t& w : block) w = gen();
        size_t n = static_cast<size_t>(std::min<long long>(bytes - done, block.size() * 4));
        fwrite(block.data(), 1, n, f);
        done += static_cast<long long>(n);
    }
    fclose(f);
}

long long file_size(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 ? st.st_size : -1;
}

double mbs(long long bytes, double seconds) { return static_cast<double>(bytes) / 1e6 / seconds; }

}   // namespace

int main(int argc, char** argv) {
    std::string bin = argc > 1 ? argv[1] : "build";
    std::string mxconv = bin + "/mxconv", fscanf_loop = bin + "/bench_fscanf",
                io_floor = bin + "/bench_io_floor";
    const char* tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/mxbench-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
        perror("mkdtemp");
        return 1;
    }
    auto at = [&](const char* name) { return dir + "/" + name; };
    printf("MX2ASC translation benchmark (%s)\n", dir.c_str());

    struct Kind {
        const char* name;
        const char* to_text;
        const char* to_binary;
        const char* file;
        int values;
    };
    const Kind kinds[] = {{"instrument", "int2asc", "asc2int", "INST.INT", 7},
                          {"page", "prn2asc", "asc2prn", "PAGE.PRN", 6}};
    bool met = true;
    for (const Kind& k : kinds) {
        std::string binary = at(k.file), text = at("TEXT.ASC"), back = at("BACK.BIN"),
                    floor = at("FLOOR.OUT");
        make_binary(binary, 64 * mib, k.values);
        long long in_bytes = file_size(binary);
        median_of(1, {mxconv, "-q", "-f", k.to_text, binary, text}, "", text);
        long long text_bytes = file_size(text);
        Against to_text = against_floor(11, {mxconv, "-q", "-f", k.to_text, binary, text}, text,
                                        {io_floor, binary, std::to_string(text_bytes), floor}, floor);
        Measure ours = to_text.ours, floor_out = to_text.floor;
        Measure od =
            median_of(3, {"od", "-An", "-v", "-t", "d2", "-w" + std::to_string(2 * k.values), binary},
                      at("OD.TXT"), at("OD.TXT"));
        Against to_binary = against_floor(11, {mxconv, "-q", "-f", k.to_binary, text, back}, back,
                                          {io_floor, text, std::to_string(in_bytes), floor}, floor);
        Measure ours_back = to_binary.ours, floor_in = to_binary.floor;
        Measure scanf =
            median_of(3, {fscanf_loop, std::to_string(k.values), text, at("SCANF.BIN")}, "", at("SCANF.BIN"));
        bool same = file_size(back) == in_bytes && file_size(at("SCANF.BIN")) == in_bytes;
        double r1 = od.seconds / ours.seconds, r2 = scanf.seconds / ours_back.seconds;
        double f1 = to_text.multiple, f2 = to_binary.multiple;
        printf(
            "%-10s binary->ASCII %7.1f MB/s   od -t d2 %6.1f MB/s   ratio %5.1fx (target >= 20x)   "
            "%4.2fx the I/O floor's %6.1f MB/s (target <= 1.3x)\n",
            k.name, mbs(in_bytes, ours.seconds), mbs(in_bytes, od.seconds), r1, f1,
            mbs(in_bytes, floor_out.seconds));
        printf(
            "%-10s ASCII->binary %7.1f MB/s   fscanf   %6.1f MB/s   ratio %5.1fx (target >= 25x)   "
            "%4.2fx the I/O floor's %6.1f MB/s (target <= 1.6x)%s\n",
            k.name, mbs(text_bytes, ours_back.seconds), mbs(text_bytes, scanf.seconds), r2, f2,
            mbs(text_bytes, floor_in.seconds), same ? "" : "   OUTPUT LENGTHS DIFFER");
        met = met && r1 >= 20 && r2 >= 25 && f1 <= 1.3 && f2 <= 1.6 && same;
        remove(at("OD.TXT").c_str());
        remove(at("SCANF.BIN").c_str());
        remove(floor.c_str());
        remove(back.c_str());
        if (k.values == 6) remove(text.c_str());
        remove(binary.c_str());
    }

    // Peak memory: the same for 64 and 256 MiB of input, in both directions.
    std::string big = at("BIG.INT"), big_text = at("BIG.ASC");
    long rss[2][2];
    const long long sizes[2] = {64 * mib, 256 * mib};
    for (int s = 0; s < 2; ++s) {
        make_binary(big, sizes[s], 99);
        rss[0][s] = median_of(1, {mxconv, "-q", "-f", "int2asc", big, "/dev/null"}).max_rss_kib;
        // A text of the same size: whole lines of the program's own form.
        FILE* f = fopen(big_text.c_str(), "wb");
        const char line[] = " 12345-32768     0    -7 32767  1000   -42\r\n";
        for (long long done = 0; done < sizes[s]; done += sizeof line - 1) fputs(line, f);
        fclose(f);
        rss[1][s] = median_of(1, {mxconv, "-q", "-f", "asc2int", big_text, "/dev/null"}).max_rss_kib;
    }
    remove(big.c_str());
    remove(big_text.c_str());
    remove(at("TEXT.ASC").c_str());
    rmdir(dir.c_str());
    for (int d = 0; d < 2; ++d) {
        long delta = rss[d][1] - rss[d][0];
        printf("peak RSS %s: %ld KiB at 64 MiB, %ld KiB at 256 MiB (difference %ld KiB, target <= 1024)\n",
               d == 0 ? "binary->ASCII" : "ASCII->binary", rss[d][0], rss[d][1], delta);
        met = met && delta <= 1024 && delta >= -1024;
    }
    printf("%s\n", met ? "all targets met" : "TARGETS NOT MET");
    return met ? 0 : 1;
}
