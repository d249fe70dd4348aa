// mxconv's command line, as GNU commands take theirs: options anywhere
// before "--", short ones joined ("-fq", "-j4"), long ones with "=" or
// their value next.
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/converter.h"
#include "tools/mxconv/mxconv.h"
#include "tools/mxconv/report.h"

namespace {

// The program's conversion table by row; each output is only written and
// each input only read.
const MxDirection directions[] = {
    {"int2asc", 0, "rb", "w", "ASC"},
    {"prn2asc", 1, "rb", "w", "ASC"},
    {"asc2int", 2, "r", "wb", "INT"},
    {"asc2prn", 3, "r", "wb", "PRN"},
};

const char usage_text[] =
    "Usage: mxconv [OPTION]... DIRECTION IN OUT\n"
    "  or:  mxconv [OPTION]... DIRECTION FILE...\n"
    "Converts MELODAX binary instrument (INT) and page (PRN) files to ASCII\n"
    "text and back, exactly as MX2ASC does.\n"
    "\n"
    "DIRECTION:\n"
    "  int2asc   binary instrument file to ASCII\n"
    "  prn2asc   binary page file to ASCII\n"
    "  asc2int   ASCII to binary instrument file\n"
    "  asc2prn   ASCII to binary page file\n"
    "\n"
    "With IN and OUT, IN is converted into OUT; - is standard input or output.\n"
    "With one FILE, more than two, or -o, each FILE is converted into the name\n"
    "MX2ASC offers for it: its extension replaced by ASC, INT or PRN.\n"
    "\n"
    "  -f, --force           replace outputs that exist\n"
    "  -o, --output-dir=DIR  write the outputs into DIR\n"
    "  -j, --jobs=N          convert N files at a time (default: processors)\n"
    "  -q, --quiet           no progress line\n"
    "      --help            this text\n"
    "      --version         the version\n"
    "\n"
    "Exit status: 0 all converted; 1 a read error, bad text or a write error;\n"
    "2 wrong arguments; 3 a file that cannot be opened or would be replaced.\n"
    "With many files, the worst status of them.\n";

const char version_text[] = "mxconv (MX2ASC) 1.0\n";

// The help or the version on standard output; its status, as a
// conversion's to standard output would be.
int show(int fd, const char* text) {
    // A negative descriptor stands for a closed stream. It is answered with the system's text for
    // EBADF and the status mx_refused, apart from mx_failed, which a write that breaks off gives.
    if (fd < 0) {
        mx_say("standard output: %s", strerror(EBADF));
        return mx_refused;
    }
    size_t length = strlen(text);
    while (length > 0) {
        ssize_t n = write(fd, text, length);
        // write may take only part of the text, so the loop moves on by what was taken. Zero
        // counts as a failure too, or the loop could spin without end.
        if (n <= 0) {
            mx_say("standard output: %s", app_write_error);
            return mx_failed;
        }
        text += n;
        length -= static_cast<size_t>(n);
    }
    return mx_ok;
}

// Best effort, unlike show: a failed write is dropped, because this text goes to the error stream
// itself and the exit status still tells the outcome.
void put(int fd, const char* text) {
    if (fd < 0) return;
    size_t length = strlen(text);
    while (length > 0) {
        ssize_t n = write(fd, text, length);
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

// Called after mx_say has named the mistake. It returns the status, so that a caller can leave
// mx_parse with it in one statement.
int usage_error(const MxStreams& streams) {
    put(streams.err, "Try 'mxconv --help' for more information.\n");
    return mx_usage;
}

// Numbered from 256, above every short option letter, so that the switch in mx_parse cannot
// confuse the two kinds.
enum LongOnly { help_option = 256, version_option };
// A long option with a short twin returns the twin's letter, so one case serves both. The row of
// zeros ends the table for getopt_long.
const option long_options[] = {
    {"force", no_argument, nullptr, 'f'},
    {"output-dir", required_argument, nullptr, 'o'},
    {"jobs", required_argument, nullptr, 'j'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, help_option},
    {"version", no_argument, nullptr, version_option},
    {nullptr, 0, nullptr, 0},
};

// A count of 1..1024.
bool parse_jobs(const char* text, int* jobs) {
    char* end = nullptr;
    long n = strtol(text, &end, 10);
    // No digits at all ("abc") leave end at text, and "4x" leaves it at the x; both are refused. A
    // number too large for long comes back as LONG_MAX and fails the upper limit. *jobs is not
    // touched on failure.
    if (end == text || *end != '\0' || n < 1 || n > 1024) return false;
    *jobs = static_cast<int>(n);
    return true;
}

}   // namespace

// Returns -1 when there are conversions to run, otherwise the exit status to end with. The order
// matters: options are scanned first, then the direction, then the files.
int mx_parse(int argc, char** argv, const MxStreams& streams, MxOptions* options) {
    *options = MxOptions{};
    // Before the scan, since any mistake found there is reported through mx_say.
    mx_report_to(streams.err);
    optind = 0;   // a fresh scan, every time
    // getopt's own messages are turned off; the default case below words them and sends them to
    // streams.err.
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, "fo:j:q", long_options, nullptr)) != -1;) {
        switch (c) {
            case 'f': options->force = true; break;
            case 'q': options->quiet = true; break;
            case 'o':
                // An empty name (a script's unset variable) would quietly
                // make two files IN and OUT.
                if (*optarg == '\0') {
                    mx_say("-o: no folder named");
                    return usage_error(streams);
                }
                options->out_dir = optarg;
                break;
            case 'j':
                if (!parse_jobs(optarg, &options->jobs)) {
                    mx_say("invalid number of jobs: '%s'", optarg);
                    return usage_error(streams);
                }
                break;
            // Help and version end the scan where they stand: a mistake before them is still
            // reported, while later words are not looked at and no direction is needed.
            case help_option: return show(streams.out, usage_text);
            case version_option: return show(streams.out, version_text);
            default:
                // getopt_long gives '?' for every mistake and optopt tells them apart: the
                // option's letter when its value is missing, the unknown letter for a short
                // option, 0 for an unknown long one. In that last case optind has already moved
                // past the word, hence optind - 1.
                if (optopt == 'o' || optopt == 'j')
                    mx_say("option requires an argument -- '%c'", optopt);
                else if (optopt > 0 && optopt < 256)
                    mx_say("invalid option -- '%c'", optopt);
                else
                    mx_say("unrecognized option '%s'", argv[optind - 1]);
                return usage_error(streams);
        }
    }
    // getopt_long moves the other words behind the options, unless POSIXLY_CORRECT is set, so from
    // optind on stand the direction and the files even if options were given between them.
    if (optind >= argc) {
        mx_say("missing direction");
        return usage_error(streams);
    }
    // The pointer goes into the static table, so it stays valid after this call.
    for (const MxDirection& d : directions)
        if (strcmp(argv[optind], d.name) == 0) options->direction = &d;
    if (options->direction == nullptr) {
        mx_say("unknown direction '%s'", argv[optind]);
        return usage_error(streams);
    }
    for (int i = optind + 1; i < argc; ++i) options->files.push_back(argv[i]);
    if (options->files.empty()) {
        mx_say("missing files after '%s'", options->direction->name);
        return usage_error(streams);
    }
    return -1;
}
