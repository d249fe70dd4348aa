// mxconv's entry: the standard streams looked at, the command line, the run.
#include <fcntl.h>
#include <unistd.h>

#include "tools/mxconv/mxconv.h"

int main(int argc, char** argv) {
    MxStreams streams;
    // A standard stream closed at the start stays closed to the command,
    // but its number is taken: a file opened later would get it, and be
    // written as standard output.
    int* standard[3] = {&streams.in, &streams.out, &streams.err};
    for (int fd = 0; fd < 3; ++fd)
        if (fcntl(fd, F_GETFD) < 0) {
            open("/dev/null", O_RDWR);
            *standard[fd] = -1;
        }
    mx_signals_install();
    MxOptions options;
    int status = mx_parse(argc, argv, streams, &options);
    if (status >= 0) return status;
    int workers = options.jobs > 0 ? options.jobs : static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    return mx_run(options, mx_jobs(options), workers > 0 ? workers : 1, streams);
}
