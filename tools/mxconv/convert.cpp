// One conversion, its input and output opened with the host's own
// calls under the rules a Linux command keeps (no output over its input,
// no existing file replaced without -f, nothing waited for on a pipe that
// no one reads), then handed to the program's streams and translation. A
// named output is replaced only once the translation ended well: a failure
// leaves an existing file as it was and no new name behind.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/converter.h"
#include "platform/dos/host_replace.h"
#include "platform/dos_crt.h"
#include "tools/mxconv/mxconv.h"
#include "tools/mxconv/report.h"

namespace {

struct Opened {
    int fd = -1;
    struct stat st {};
};

const char* shown(const std::string& name, const char* standard) {
    return name == "-" ? standard : name.c_str();
}

// The running conversion, for the translation's messages and the progress.
struct Running {
    const char* in = "";
    const char* out = "";
    int in_fd = -1;
    MxProgressFn progress = nullptr;
    AppBadText bad;
};
Running running;

// The offending character as a message can show it: a control character
// as \xHH, so that the terminal neither hides it nor acts on it.
std::string readable(const char* text, int length) {
    std::string shown;
    for (const char* c = text; c < text + length; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += *c;
            continue;
        }
        char escaped[8];
        snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        shown += escaped;
    }
    return shown;
}

// Bad text is told where it stands and why; other failures in the
// program's words.
void report(const char* text) {
    const AppBadText& bad = running.bad;
    if (text == app_write_error)
        mx_say("%s: %s", running.out, text);
    else if (bad.kind == AppBadKind::out_of_range)
        mx_say("%s:%ld:%ld: out of range -32768..32767: %s", running.in, bad.line, bad.column, bad.text);
    else if (bad.kind == AppBadKind::not_a_number && bad.length > 0)
        mx_say("%s:%ld:%ld: not a number: '%s'", running.in, bad.line, bad.column,
               readable(bad.text, bad.length).c_str());
    else if (bad.kind == AppBadKind::not_a_number)
        mx_say("%s:%ld:%ld: not a number: the text ends", running.in, bad.line, bad.column);
    else
        mx_say("%s: %s", running.in, text);
}

int refuse(const char* name, int error) {
    mx_say("%s: %s", name, strerror(error));
    return mx_refused;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int refuse_same(const char* out, const char* in) {
    mx_say("%s: Output file is the input file (%s).", out, in);
    return mx_refused;
}

int open_input(const std::string& name, int standard, Opened* in) {
    const char* what = shown(name, "standard input");
    if (name == "-" && standard < 0) return refuse(what, EBADF);
    in->fd = name == "-" ? fcntl(standard, F_DUPFD_CLOEXEC, 0)
                         : open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (in->fd < 0) return refuse(what, errno);
    if (fstat(in->fd, &in->st) != 0 || S_ISDIR(in->st.st_mode)) {
        int error = S_ISDIR(in->st.st_mode) ? EISDIR : errno;
        close(in->fd);
        return refuse(what, error);
    }
    return mx_ok;
}

// Whether a name ends in `ext` as its extension, in any case: an existing
// file named as the direction's input is taken for one, not an output.
bool named_as(const std::string& name, const char* ext) {
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash + 2) || dot == 0) return false;
    return strcasecmp(name.c_str() + dot + 1, ext) == 0;
}

// Standard output: a copy of the descriptor, which must not be the input.
int open_standard_output(int standard, const char* in_name, const Opened& in, Opened* out) {
    const char* what = "standard output";
    if (standard < 0 || fstat(standard, &out->st) != 0) return refuse(what, EBADF);
    if (same_file(out->st, in.st)) return refuse_same(what, in_name);
    out->fd = fcntl(standard, F_DUPFD_CLOEXEC, 0);
    return out->fd < 0 ? refuse(what, errno) : mx_ok;
}

// A named output: written only, opened without waiting (a pipe that no one
// reads is refused, not waited for), through a replacement when it is a file.
int open_named_output(const std::string& name, bool force, const char* input_ext, const char* in_name,
                      const Opened& in, Opened* out, HostReplacement* r) {
    const char* what = name.c_str();
    struct stat st;
    if (stat(what, &st) == 0) {
        if (same_file(st, in.st)) return refuse_same(what, in_name);
        if (S_ISDIR(st.st_mode)) return refuse(what, EISDIR);
        // IN OUT from a glob that matched two inputs: -f must not write one over the other.
        if (named_as(name, input_ext)) {
            mx_say("%s: Output file is named as an input (.%s); name the output, or give -o DIR.", what,
                   input_ext);
            return mx_refused;
        }
        if (!force) {
            mx_say("%s: File already exists. Use -f to replace it.", what);
            return mx_refused;
        }
    }
    out->fd = host_replace_begin(what, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, r);
    if (out->fd < 0) return refuse(what, errno);
    int flags = fcntl(out->fd, F_GETFL);
    if (flags < 0 || fcntl(out->fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || fstat(out->fd, &out->st) != 0) {
        int error = errno;
        close(out->fd);
        host_replace_abandon(r);
        return refuse(what, error);
    }
    return mx_ok;
}

// The translation over the two streams; 0 when it ended well and the
// output was all written.
int translate(const MxDirection& d, DosFile* input, DosFile* output) {
    AppConversion batch = app_conversions[d.item];
    batch.input_mode = d.input_mode;
    batch.output_mode = d.output_mode;
    int result = app_translate(batch, input, output, report, &running.bad);
    if (dos_fclose(output) != 0 && result == 0) {
        report(app_write_error);
        result = -1;
    }
    dos_fclose(input);
    return result;
}

}   // namespace

void mx_file_wait() {
    if (running.progress == nullptr || running.in_fd < 0) return;
    off_t at = lseek(running.in_fd, 0, SEEK_CUR);
    if (at >= 0) running.progress(static_cast<uint64_t>(at));
}

int mx_convert(const MxOptions& options, const MxJob& job, const MxStreams& streams, MxProgressFn progress) {
    const MxDirection& d = *options.direction;
    Opened in, out;
    int status = open_input(job.in, streams.in, &in);
    if (status != mx_ok) return status;
    HostReplacement replacement;
    bool named = job.out != "-";
    const char* in_name = shown(job.in, "standard input");
    status = named ? open_named_output(job.out, options.force, app_conversions[d.item].input_ext, in_name, in,
                                       &out, &replacement)
                   : open_standard_output(streams.out, in_name, in, &out);
    if (status != mx_ok) {
        close(in.fd);
        return status;
    }
    running = {shown(job.in, "standard input"), shown(job.out, "standard output"), in.fd, progress, {}};
    DosFile* input = dos_fdopen(in.fd, d.input_mode);
    DosFile* output = input != nullptr ? dos_fdopen(out.fd, d.output_mode) : nullptr;
    if (input == nullptr) close(out.fd);
    if (output == nullptr) {
        mx_say("%s: %s", running.in, strerror(ENOMEM));
        if (input != nullptr) dos_fclose(input);
        host_replace_abandon(&replacement);
        running = Running{};
        return mx_failed;
    }
    status = translate(d, input, output) == 0 ? mx_ok : mx_failed;
    running = Running{};
    if (!named) return status;
    if (status != mx_ok) {
        host_replace_abandon(&replacement);
        return status;
    }
    if (host_replace_commit(&replacement) != 0) {
        mx_say("%s: %s", job.out.c_str(), strerror(errno));
        return mx_failed;
    }
    return mx_ok;
}
