// mxconv: the converter's four translations as a Linux command, through the
// program's own translation and DOS C runtime streams on a batch host, so
// that every output is byte for byte what the main menu writes.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct AppConversion;

// The exit statuses.
enum MxStatus { mx_ok = 0, mx_failed = 1, mx_usage = 2, mx_refused = 3 };

struct MxDirection {
    const char* name;         // "int2asc" ...
    int item;                 // row of the conversion table
    const char* input_mode;   // the streams' modes: only read, only written
    const char* output_mode;
    const char* output_ext;   // of the names it makes
};

struct MxOptions {
    const MxDirection* direction = nullptr;
    bool force = false;    // -f: replace existing outputs
    bool quiet = false;    // -q: no progress
    int jobs = 0;          // -j: conversions at a time; 0 the number of processors
    std::string out_dir;   // -o: where the outputs go (empty: beside each input)
    std::vector<std::string> files;
};

// The process's standard streams: -1 for one that was closed at the start.
struct MxStreams {
    int in = 0, out = 1, err = 2;
};

// The command line into `options`: -1 to go on, or the status to end with
// (after --help, --version or a usage error, each told on `streams`).
int mx_parse(int argc, char** argv, const MxStreams& streams, MxOptions* options);

// One conversion: its input and output names ("-": the standard stream).
struct MxJob {
    std::string in, out;
};
// The conversions the options ask for: IN OUT, or each FILE to the name the
// program would offer for its output, beside it or in the -o folder.
std::vector<MxJob> mx_jobs(const MxOptions& options);
// The output name for `input`: its extension replaced by `ext`, the base
// name's letters as they are; in `dir` when it is not empty.
std::string mx_output_name(const std::string& input, const char* ext, const std::string& dir);

// The file an output name leads to, as one string for every way of
// naming it: its folder from the root without links, then its own name.
std::string mx_output_place(const std::string& name);

// Runs the jobs, `workers` at a time, and reports on each: the worst status.
int mx_run(const MxOptions& options, const std::vector<MxJob>& jobs, int workers, const MxStreams& streams);

// How far the running conversion has read its input: told before each
// read or write of a file (once a stream buffer).
using MxProgressFn = void (*)(uint64_t bytes_read);
// One job in this process, on a batch host that is attached and calls
// mx_file_wait: its status, each failure told.
int mx_convert(const MxOptions& options, const MxJob& job, const MxStreams& streams, MxProgressFn progress);
// The batch host's file_wait.
void mx_file_wait();

// A signal that ends the command (SIGTERM, SIGHUP, SIGINT, SIGQUIT, unless
// ignored from the start) removes the new files of the conversions under
// way, ends the workers and waits for them, then ends the command as that
// signal does.
void mx_signals_install();
// While held, those signals wait: a worker is made and noted as one step.
void mx_signals_hold(bool held);
void mx_signals_add_worker(pid_t pid);
// In a new worker: the workers noted are its parent's, not its own.
void mx_signals_forget_workers();
