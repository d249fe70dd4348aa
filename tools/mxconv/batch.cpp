// Many conversions, one after another in this process or in worker
// processes that each take the next file (every process has its own
// emulated PC, whose DOS streams are the program's), with one progress
// line for all of them and a list of the files that failed at the end.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>

#include "platform/batch/batch_host.h"
#include "tools/mxconv/mxconv.h"
#include "tools/mxconv/report.h"

namespace {

constexpr int unfinished = -1;

// What the workers and the parent share: the next job to take, each job's
// bytes read and its status.
struct JobState {
    std::atomic<uint64_t> read;
    std::atomic<int> status;
};
struct Board {
    std::atomic<size_t> next;
    JobState* jobs;   // in the same shared memory, after the board
};

Board* board = nullptr;
size_t board_job = 0;       // this process's current job
uint64_t done_before = 0;   // in this process: the bytes of the jobs before it
bool measured = false;      // a progress line may be drawn: the conversions tell how far they are

uint64_t input_size(const std::string& name, int standard) {
    struct stat st;
    int rc = name == "-" ? fstat(standard, &st) : stat(name.c_str(), &st);
    return rc == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
}

void progress_here(uint64_t read) { mx_progress_update(done_before + read); }
void progress_to_board(uint64_t read) { board->jobs[board_job].read.store(read, std::memory_order_relaxed); }

void run_here(const MxOptions& options, const std::vector<MxJob>& jobs, const std::vector<uint64_t>& sizes,
              const MxStreams& streams) {
    BatchHost host(mx_file_wait);
    done_before = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (board->jobs[i].status == unfinished)
            board->jobs[i].status = mx_convert(options, jobs[i], streams, measured ? progress_here : nullptr);
        done_before += sizes[i];
        mx_progress_update(done_before);
    }
}

[[noreturn]] void work(const MxOptions& options, const std::vector<MxJob>& jobs, const MxStreams& streams,
                       int messages) {
    mx_report_to(messages);
    mx_progress_start(-1, false, 0);
    BatchHost host(mx_file_wait);
    for (;;) {
        size_t i = board->next.fetch_add(1);
        if (i >= jobs.size()) break;
        if (board->jobs[i].status != unfinished) continue;
        board_job = i;
        board->jobs[i].status = mx_convert(options, jobs[i], streams, measured ? progress_to_board : nullptr);
    }
    _exit(0);
}

// The workers' messages go through one pipe to this process, which puts
// them out between redraws of the progress line.
void run_workers(const MxOptions& options, const std::vector<MxJob>& jobs, const std::vector<uint64_t>& sizes,
                 int workers, const MxStreams& streams) {
    int relay[2];
    if (pipe2(relay, O_CLOEXEC) != 0) {
        run_here(options, jobs, sizes, streams);
        return;
    }
    std::vector<pid_t> pids;
    for (int w = 0; w < workers; ++w) {
        // A signal between the fork and the note would miss the new worker.
        mx_signals_hold(true);
        pid_t pid = fork();
        if (pid == 0) {
            mx_signals_forget_workers();
            mx_signals_hold(false);
            close(relay[0]);
            work(options, jobs, streams, relay[1]);
        }
        if (pid > 0) {
            pids.push_back(pid);
            mx_signals_add_worker(pid);
        }
        mx_signals_hold(false);
    }
    close(relay[1]);
    if (pids.empty()) {
        close(relay[0]);
        run_here(options, jobs, sizes, streams);
        return;
    }
    char text[65536];
    for (;;) {
        pollfd p{relay[0], POLLIN, 0};
        int ready = poll(&p, 1, 200);
        if (ready > 0) {
            ssize_t n = read(relay[0], text, sizeof text);
            if (n == 0) break;   // every worker has ended
            if (n > 0 && streams.err >= 0) {
                mx_progress_clear();
                // Nowhere else to tell of a failure to tell.
                [[maybe_unused]] ssize_t written = write(streams.err, text, static_cast<size_t>(n));
            }
            if (n < 0 && errno != EINTR) break;
        }
        uint64_t read_so_far = 0;
        for (size_t i = 0; i < jobs.size(); ++i)
            read_so_far += board->jobs[i].status != unfinished ? sizes[i] : board->jobs[i].read.load();
        mx_progress_update(read_so_far);
    }
    close(relay[0]);
    for (pid_t pid : pids) {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
    mx_signals_forget_workers();
}

// Two inputs whose outputs are one file: the first named makes it and the
// other is refused, so that neither -f nor the order in which the workers
// end decides which conversion is kept.
void refuse_shared_outputs(const std::vector<MxJob>& jobs) {
    if (jobs.size() < 2) return;
    std::map<std::string, size_t> made_by;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i].out == "-") continue;   // standard output takes each in turn
        auto [first, fresh] = made_by.emplace(mx_output_place(jobs[i].out), i);
        if (fresh) continue;
        mx_say("%s: Output file of an earlier input (%s).", jobs[i].out.c_str(),
               jobs[first->second].in.c_str());
        board->jobs[i].status = mx_refused;
    }
}

}   // namespace

int mx_run(const MxOptions& options, const std::vector<MxJob>& jobs, int workers, const MxStreams& streams) {
    // A reader that leaves is a write error of the output, not the end.
    signal(SIGPIPE, SIG_IGN);
    mx_report_to(streams.err);
    size_t bytes = sizeof(Board) + jobs.size() * sizeof(JobState);
    void* shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        mx_say("%s", strerror(errno));
        return mx_failed;
    }
    board = new (shared) Board;
    board->next = 0;
    board->jobs = new (static_cast<Board*>(shared) + 1) JobState[jobs.size()];
    std::vector<uint64_t> sizes;
    uint64_t total = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        board->jobs[i].read = 0;
        board->jobs[i].status = unfinished;
        sizes.push_back(input_size(jobs[i].in, streams.in));
        total += sizes.back();
    }
    refuse_shared_outputs(jobs);
    mx_progress_start(streams.err, !options.quiet, total);
    measured = mx_progress_shown();
    workers = std::min<int>(workers, static_cast<int>(jobs.size()));
    if (workers > 1)
        run_workers(options, jobs, sizes, workers, streams);
    else
        run_here(options, jobs, sizes, streams);
    mx_progress_clear();
    int worst = mx_ok;
    std::vector<const MxJob*> failed;
    for (size_t i = 0; i < jobs.size(); ++i) {
        int status = board->jobs[i].status;
        if (status == unfinished) {
            mx_say("%s: the conversion did not end", jobs[i].in.c_str());
            status = mx_failed;
        }
        worst = std::max(worst, status);
        if (status != mx_ok) failed.push_back(&jobs[i]);
    }
    if (jobs.size() > 1 && !failed.empty()) {
        mx_say("%zu of %zu files not converted:", failed.size(), jobs.size());
        for (const MxJob* job : failed) mx_say("  %s", job->in.c_str());
    }
    munmap(shared, bytes);
    board = nullptr;
    return worst;
}
