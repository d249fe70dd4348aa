// DOS services (int 21h) of the emulated PC on the Linux file system.
//
// Paths are DOS paths: '\' and '/' both separate; "X:" names the host root
// ("X:\A" is /A, "X:A" is A relative to the current directory); each
// component is found exactly or, failing that, case-insensitively. Names
// are CP437 here and UTF-8 on the host: each name goes to the host as the
// UTF-8 of its characters, and comes back (search, current directory,
// environment) in CP437; a host name that is no UTF-8 or holds a character
// CP437 lacks is never listed. A file
// whose mode has no write bit is read-only, for root too. Results are DOS
// error codes: 0 success, 2 file not found, 3 path not found, 4 too many
// open files, 5 access denied, 6 invalid handle, 0Ch invalid access code,
// 0Fh invalid drive, 12h no more files, 1Dh write fault, 1Eh read fault.
#pragma once
#include <cstdint>
#include "hardware.h"

// 06h direct console output: the character at the cursor, unchanged.
void dos_console_out(uint8_t character);
// 0Bh console status, 08h console input without echo.
bool dos_console_status();
uint8_t dos_console_input();

// 2Ch get time, from the BIOS tick count.
void dos_get_time(uint8_t* hour, uint8_t* minute, uint8_t* second, uint8_t* hundredth);

// 35h get vector, 25h set vector.
far_handler dos_get_vector(uint8_t number);
void dos_set_vector(uint8_t number, far_handler handler);

// 3Dh open (access: 0 read, 1 write, 2 read and write), 3Ch create (empties),
// 3Eh close, 3Fh read, 40h write, 42h seek from the start, file length.
// Only regular files are opened or emptied: a directory, a pipe, a device
// or a socket is refused (5), and no open ever waits for one; nor is a
// read-only file opened for writing (5). The length is -1 for anything but
// a file's handle. Create refuses a name DOS could not hold (wildcards,
// '"', '<', '>', '|', ':', control characters, an empty name) with 3, and a
// new file keeps its name as given. A full disk is a short write count, as
// DOS gives it; a write of 0 bytes ends the file at the file pointer.
// Handles 0 to 2 are the console (0 reads an echoed line), 3 AUX, 4 PRN.
int dos_open(const char* path, uint8_t access, uint16_t* handle);
int dos_create(const char* path, uint16_t* handle);
int dos_close(uint16_t handle);
int dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);
int dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done);
int dos_seek(uint16_t handle, uint32_t offset);
int32_t dos_file_length(uint16_t handle);   // -1 on failure

// The Linux descriptor behind a handle, for the C runtime's fast streams (-1 if none).
int dos_host_fd(uint16_t handle);
// A descriptor the host opened itself, taken as a file handle with this
// access (0 read, 1 write, 2 both): the handle owns it from then on, and
// closing the handle closes it. 4 (and the descriptor closed) when no
// handle is free.
int dos_adopt_host_fd(int fd, uint8_t access, uint16_t* handle);

// 4Eh find first, 4Fh find next, into the disk transfer area (1Ah set, 2Fh get).
// Only host names that can be DOS names (8.3 of the characters DOS allows)
// are found, in upper case; plain files always, directories when 10h is
// asked; "." and ".." in every directory but the host root. Each search
// keeps its place under an id in its record's reserved bytes, so searches
// into different records go on independently. 3 for a directory that does
// not exist, 12h when nothing (more) matches.
struct DosSearchRecord {
    uint8_t reserved[21];   // the search's own state
    uint8_t attribute;      // offset 21
    uint8_t time[2];        // offset 22
    uint8_t date[2];        // offset 24
    uint8_t size[4];        // offset 26, little-endian
    char name[13];          // offset 30: zero-terminated, upper case
};
static_assert(sizeof(DosSearchRecord) == 43, "the search record is DOS's 43 bytes");
constexpr uint8_t dos_attr_readonly = 0x01, dos_attr_hidden = 0x02, dos_attr_system = 0x04,
                  dos_attr_volume = 0x08, dos_attr_directory = 0x10, dos_attr_archive = 0x20;
void dos_set_dta(DosSearchRecord* record);
DosSearchRecord* dos_get_dta();
int dos_find_first(const char* pattern, uint8_t attributes);
int dos_find_next();

// 3Bh change directory, 47h current directory (drive 0: the current drive;
// the path without drive and leading backslash, empty in the root). A path
// that does not fit the 64-byte buffer, or holds a name CP437 cannot
// hold, gives 3 and an empty text; a drive
// above 26 gives 0Fh. Every drive is the one host file system.
int dos_chdir(const char* path);
int dos_get_cwd(uint8_t drive, char buffer[64]);

// The process environment, its value in CP437 where CP437 holds it (each
// name between separators); valid until the next call.
const char* dos_getenv(const char* name);

// 43h get attributes.
int dos_get_attributes(const char* path, uint8_t* attributes);

// 4Ch end process: does not return.
[[noreturn]] void dos_exit(uint8_t code);

// The host path a DOS path names, for tools and tests; false when a component
// cannot be resolved (the rest is then taken as given).
bool dos_host_path(const char* dos_path, char* host_path, int size);
