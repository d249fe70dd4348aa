// Throughput of the record translation against od and a plain fscanf loop,
// and its peak memory for two sizes of input. Every run is a child process
// (build/mxconv: the program's own translation over its DOS streams),
// timed by the wall clock and measured by its ru_maxrss.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
    double seconds;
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
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        perror(argv[0]);
        exit(1);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Each run writes a new file, as the first does: `target` (the output
// named among the arguments, or none) is removed before every run.
Measure best_of(int runs, const std::vector<std::string>& args, const std::string& out = "",
                const std::string& target = "") {
    if (!target.empty()) remove(target.c_str());
    Measure best = spawn(args, out);
    for (int i = 1; i < runs; ++i) {
        if (!target.empty()) remove(target.c_str());
        Measure m = spawn(args, out);
        if (m.seconds < best.seconds) best = m;
    }
    if (best.status != 0) {
        fprintf(stderr, "bench: %s failed (%d)\n", args[0].c_str(), best.status);
        exit(1);
    }
    return best;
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
    std::string mxconv = bin + "/mxconv", fscanf_loop = bin + "/bench_fscanf";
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
        std::string binary = at(k.file), text = at("TEXT.ASC"), back = at("BACK.BIN");
        make_binary(binary, 64 * mib, k.values);
        long long in_bytes = file_size(binary);
        // Every side the best of three runs, each writing a new file.
        Measure ours = best_of(3, {mxconv, "-f", k.to_text, binary, text}, "", text);
        Measure od = best_of(3, {"od", "-An", "-v", "-t", "d2", "-w" + std::to_string(2 * k.values), binary},
                             at("OD.TXT"), at("OD.TXT"));
        long long text_bytes = file_size(text);
        Measure ours_back = best_of(3, {mxconv, "-f", k.to_binary, text, back}, "", back);
        Measure scanf =
            best_of(3, {fscanf_loop, std::to_string(k.values), text, at("SCANF.BIN")}, "", at("SCANF.BIN"));
        bool same = file_size(back) == in_bytes && file_size(at("SCANF.BIN")) == in_bytes;
        double r1 = od.seconds / ours.seconds, r2 = scanf.seconds / ours_back.seconds;
        printf("%-10s binary->ASCII %7.1f MB/s   od -t d2 %6.1f MB/s   ratio %5.1fx (target >= 10x)\n",
               k.name, mbs(in_bytes, ours.seconds), mbs(in_bytes, od.seconds), r1);
        printf("%-10s ASCII->binary %7.1f MB/s   fscanf   %6.1f MB/s   ratio %5.1fx (target >= 5x)%s\n",
               k.name, mbs(text_bytes, ours_back.seconds), mbs(text_bytes, scanf.seconds), r2,
               same ? "" : "   OUTPUT LENGTHS DIFFER");
        met = met && r1 >= 10 && r2 >= 5 && same;
        remove(at("OD.TXT").c_str());
        remove(at("SCANF.BIN").c_str());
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
        rss[0][s] = best_of(1, {mxconv, "-f", "int2asc", big, "/dev/null"}).max_rss_kib;
        // A text of the same size: whole lines of the program's own form.
        FILE* f = fopen(big_text.c_str(), "wb");
        const char line[] = " 12345-32768     0    -7 32767  1000   -42\r\n";
        for (long long done = 0; done < sizes[s]; done += sizeof line - 1) fputs(line, f);
        fclose(f);
        rss[1][s] = best_of(1, {mxconv, "-f", "asc2int", big_text, "/dev/null"}).max_rss_kib;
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
