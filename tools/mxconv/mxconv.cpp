// mxconv: the converter's four translations as a batch command, through the
// same translation and the same emulated DOS streams as the program, so its
// output is byte for byte what the main menu writes.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/converter.h"
#include "platform/dos.h"
#include "platform/dos_crt.h"
#include "platform/sim/sim.h"

namespace {

struct Direction {
    const char* name;
    int item;   // row of the conversion table
    const char* input_mode;
    const char* output_mode;
};
// The batch converter only reads its input: it needs no write access to it.
const Direction directions[] = {
    {"int2asc", 0, "rb", "w"},
    {"prn2asc", 1, "rb", "w"},
    {"asc2int", 2, "r", "wb"},
    {"asc2prn", 3, "r", "wb"},
};

enum Status { ok = 0, failed = 1, usage = 2, refused = 3 };

const char usage_text[] =
    "Usage: mxconv [-f] DIRECTION IN OUT\n"
    "Converts MELODAX binary instrument (INT) and page (PRN) files to ASCII\n"
    "text and back, exactly as MX2ASC does.\n"
    "\n"
    "  DIRECTION  int2asc  binary instrument file to ASCII\n"
    "             prn2asc  binary page file to ASCII\n"
    "             asc2int  ASCII to binary instrument file\n"
    "             asc2prn  ASCII to binary page file\n"
    "  IN, OUT    file names; - is standard input or standard output\n"
    "  -f         replace OUT when it exists\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Exit status: 0 done, 1 read error, bad text or write error,\n"
    "2 wrong arguments, 3 a file that cannot be opened or would be replaced.\n";

void report_to_stderr(const char* text) { fprintf(stderr, "mxconv: %s\n", text); }

// A host file name as the DOS layer takes it: a name that would read as a
// drive ("a:b") stays in this directory.
std::string dos_name(const char* arg) {
    if (arg[0] != '\0' && arg[1] == ':') return std::string("./") + arg;
    return arg;
}

// "-": a stream of the mode on the process's own standard input or output.
// The stream is opened on /dev/null and its descriptor then made a copy of
// the standard one: reopening that by name would empty a file it names, lose
// the place of one being added to, and read back from a pipe it writes.
DosFile* open_standard(int host_fd, const char* mode) {
    DosFile* file = dos_fopen("/dev/null", mode);
    if (file == nullptr) return nullptr;
    int fd = dos_host_fd(static_cast<uint16_t>(dos_fileno(file)));
    if (fd < 0 || dup2(host_fd, fd) < 0) {
        dos_fclose(file);
        return nullptr;
    }
    return file;
}

DosFile* open_named(const char* arg, const char* mode, int host_fd) {
    return strcmp(arg, "-") == 0 ? open_standard(host_fd, mode) : dos_fopen(dos_name(arg).c_str(), mode);
}

int convert(const Direction& d, const char* in_arg, const char* out_arg, bool force) {
    Sim machine;   // the emulated PC whose DOS streams the program uses
    const AppConversion& c = app_conversions[d.item];
    std::string out_name = dos_name(out_arg);
    bool to_stdout = strcmp(out_arg, "-") == 0;

    DosFile* input = open_named(in_arg, d.input_mode, 0);
    if (input == nullptr) {
        fprintf(stderr, "mxconv: Filename error: %s \n", in_arg);
        return refused;
    }
    if (!to_stdout) {
        if (dos_same_file(out_name.c_str(), dos_fileno(input)) == 1) {
            fprintf(stderr, "mxconv: Output file is the input file.\n");
            dos_fcloseall();
            return refused;
        }
        if (!force && dos_access(out_name.c_str(), 0) == 0) {
            fprintf(stderr, "mxconv: %s: File already exists. Use -f to replace it.\n", out_arg);
            dos_fcloseall();
            return refused;
        }
    }
    DosFile* output = open_named(out_arg, d.output_mode, 1);
    if (output == nullptr) {
        fprintf(stderr, "mxconv: Filename error: %s \n", out_arg);
        dos_fcloseall();
        return refused;
    }
    AppConversion batch = c;
    batch.input_mode = d.input_mode;
    batch.output_mode = d.output_mode;
    int result = app_translate(batch, input, output, report_to_stderr);
    if (dos_fclose(output) != 0 && result == 0) {
        report_to_stderr(app_write_error);
        result = -1;
    }
    dos_fcloseall();
    return result == 0 ? ok : failed;
}

}   // namespace

int main(int argc, char** argv) {
    bool force = false;
    const char* args[3];
    int n = 0;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            fputs(usage_text, stdout);
            return ok;
        }
        if (strcmp(a, "--version") == 0) {
            puts("mxconv (MX2ASC) 1.0");
            return ok;
        }
        if (strcmp(a, "-f") == 0) {
            force = true;
        } else if (a[0] == '-' && a[1] != '\0') {
            fprintf(stderr, "mxconv: unknown option %s\n", a);
            fputs(usage_text, stderr);
            return usage;
        } else if (n < 3) {
            args[n++] = a;
        } else {
            fputs("mxconv: too many arguments\n", stderr);
            return usage;
        }
    }
    if (n != 3) {
        fputs(usage_text, stderr);
        return usage;
    }
    for (const Direction& d : directions)
        if (strcmp(args[0], d.name) == 0) return convert(d, args[1], args[2], force);
    fprintf(stderr, "mxconv: unknown direction %s\n", args[0]);
    fputs(usage_text, stderr);
    return usage;
}
