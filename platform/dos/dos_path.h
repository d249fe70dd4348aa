// Between the parts of the emulated DOS's file layer: how a DOS path names
// a host file, which names DOS could hold, and the DOS error codes.
#pragma once
#include <sys/stat.h>
#include <cstdint>
#include <string>

// DOS error codes (int 21h, carry set).
constexpr int dos_err_none = 0, dos_err_function = 1, dos_err_file_not_found = 2, dos_err_path_not_found = 3,
              dos_err_too_many_open = 4, dos_err_access_denied = 5, dos_err_invalid_handle = 6,
              dos_err_invalid_access = 12, dos_err_invalid_drive = 15, dos_err_no_more_files = 18,
              dos_err_write_fault = 29, dos_err_read_fault = 30;

// The DOS error a failed host call stands for (from the host errno).
int dos_error_from_host(int host_errno);

// A DOS path resolved against the host file system.
struct DosResolved {
    std::string host;   // the host path ("." for the current directory)
    std::string name;   // the last component as given (empty when the path ends in a separator)
    int missing = 0;    // 0 all found; 2 the last component not found; 3 a directory on the way not found
    bool found_stat = false;
    struct stat st {};   // of the whole path, when missing is 0
};

// Every component is taken exactly (as the UTF-8 of its CP437 characters)
// when it exists, else the first match regardless of case in sorted order,
// else, for a name in host form, the same as it stands; a component DOS
// could not hold never matches. What cannot be found is taken as given, as
// the UTF-8 of its characters.
DosResolved dos_resolve(const char* dos_path);

// Names between CP437 (the program's) and UTF-8 (the host's):
// - a host name as a DOS name: false when it is no valid UTF-8 or holds a
//   character CP437 lacks;
bool dos_name_from_host(const char* host, std::string* dos);
// - a DOS name as the host's: the UTF-8 of its characters;
std::string dos_name_to_host(const std::string& dos);
// - host form: valid UTF-8 holding a character CP437 lacks, as no name
//   typed in CP437 reads but by a contrived run of glyphs. Such a name
//   most likely came from the host (the environment): an existing host
//   name of those bytes is found when the glyphs name nothing;
bool dos_host_form(const std::string& name);
// - a host text of names between separators, each name that CP437 can hold
//   in CP437, the others in host form.
std::string dos_text_from_host(const char* host);

// Case, as DOS names ignore it: the letters a to z and the small letters
// whose capitals CP437 has (ç ü é ä å æ ö ñ) fold to their capitals; every
// other character (à, ß, Greek letters ...) is only itself.
uint8_t dos_fold(uint8_t c);
bool dos_same_name(const std::string& a, const std::string& b);

// A name DOS could not hold in a directory: empty, wildcards, '"', '<', '>',
// '|', ':', control characters.
bool dos_name_forbidden(const std::string& name);

// The file's mode has no write bit: DOS's read-only attribute.
inline bool dos_mode_readonly(const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The 8.3 form of a host name, a to z in upper case ("SONG.INT",
// "\x82T\x82.INT" for été.int), or empty when the name cannot be a DOS name.
std::string dos_short_name(const char* host_name);

// Between the handle layer and the C runtime.
struct HostReplacement;
// Create (3Ch) as the C runtime's "w" streams make it: the new bytes go to
// a file beside the named one, which takes its place (host_replace_commit)
// once the stream is closed well. Refuses what dos_create refuses.
int dos_create_replacing(const char* path, HostReplacement* replacement, uint16_t* handle);
void dos_crt_reset();
// The process ends: files being replaced keep their old bytes.
void dos_crt_abandon_all();
void dos_find_reset();
