// mxconv: the converter's four translations as a batch command, through the
// same translation and the same emulated DOS streams as the program, so its
// output is byte for byte what the main menu writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/converter.h"
#include "platform/dos_crt.h"
#include "platform/sim/sim.h"

namespace {

struct Direction {
    const char* name;
    int item;            // row of the conversion table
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

void report_to_stderr(const char* text) {
    fprintf(stderr, "mxconv: %s\n", text);
}

// A host file name as the DOS layer takes it: "-" is the standard stream,
// and a name that would read as a drive ("a:b") stays in this directory.
std::string dos_name(const char* arg, const char* standard) {
    if (strcmp(arg, "-") == 0) return standard;
    if (arg[0] != '\0' && arg[1] == ':') return std::string("./") + arg;
    return arg;
}

int convert(const Direction& d, const char* in_arg, const char* out_arg, bool force) {
    Sim machine;   // the emulated PC whose DOS streams the program uses
    const AppConversion& c = app_conversions[d.item];
    std::string in_name = dos_name(in_arg, "/dev/stdin");
    std::string out_name = dos_name(out_arg, "/dev/stdout");
    bool to_stdout = strcmp(out_arg, "-") == 0;

    DosFile* input = dos_fopen(in_name.c_str(), d.input_mode);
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
    // "-" reopens the standard output by its name, which empties a file:
    // one that is being added to or written already would lose its bytes.
    struct stat st;
    if (to_stdout && fstat(1, &st) == 0 && S_ISREG(st.st_mode) &&
        ((fcntl(1, F_GETFL) & O_APPEND) != 0 || lseek(1, 0, SEEK_CUR) > 0)) {
        fprintf(stderr, "mxconv: standard output is a file already written to; name it as OUT\n");
        dos_fcloseall();
        return refused;
    }
    DosFile* output = dos_fopen(out_name.c_str(), d.output_mode);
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

}  // namespace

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
