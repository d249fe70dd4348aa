// The DOS C runtime's behaviour: streams in text and binary mode, errno,
// the access test, the current directory and the environment.
//
// Text mode writes "\n" as CR LF and reads CR LF as "\n"; a Ctrl-Z byte ends
// the text. Binary mode passes bytes through. The end-of-file indicator is
// set once a read finds no more data, the error indicator once a read or a
// write fails; neither is cleared but by dos_clearerr.
#pragma once
#include <cstddef>
#include <cstdint>

// DOS's errno values.
constexpr int DOS_ENOENT = 2, DOS_ENOTDIR = 3, DOS_EMFILE = 4, DOS_EBADF = 6,
              DOS_EACCES = 13, DOS_EEXIST = 17, DOS_EINVAL = 22, DOS_ENOSPC = 28,
              DOS_ERANGE = 34;
extern int dos_errno;

constexpr int DOS_EOF = -1;

struct DosFile;

DosFile* dos_fopen(const char* name, const char* mode);   // nullptr with dos_errno on failure
int dos_fclose(DosFile* file);
int dos_fgetc(DosFile* file);
int dos_fputc(int character, DosFile* file);
int dos_fputs(const char* text, DosFile* file);
size_t dos_fread(void* buffer, size_t size, size_t count, DosFile* file);
size_t dos_fwrite(const void* buffer, size_t size, size_t count, DosFile* file);
int dos_fflush(DosFile* file);
int dos_feof(const DosFile* file);
int dos_ferror(const DosFile* file);
void dos_clearerr(DosFile* file);
int dos_fileno(const DosFile* file);        // the DOS handle
long dos_filelength(int handle);            // -1 on failure
int dos_fcloseall();                        // closes every stream the program opened

// The standard output stream (text mode): the DOS console.
DosFile* dos_stdout();

// access(): mode 0 exists, 2 may be written, 4 may be read, 6 both;
// 0, or -1 with dos_errno 2 (no such file or directory) or 13 (denied).
int dos_access(const char* name, int mode);

// getcwd(): "C:\" and the path; nullptr with dos_errno = DOS_ERANGE when it
// does not fit in size bytes.
char* dos_getcwd(char* buffer, int size);
