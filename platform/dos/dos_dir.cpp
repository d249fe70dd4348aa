// The current directory, file attributes and the environment, on the host.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/dos/dos_path.h"

int dos_chdir(const char* path) {
    if (!*path) return dos_err_path_not_found;
    DosResolved r = dos_resolve(path);
    if (r.missing || !r.found_stat || !S_ISDIR(r.st.st_mode)) return dos_err_path_not_found;
    if (chdir(r.host.c_str()) != 0) return errno == EACCES ? dos_err_access_denied : dos_err_path_not_found;
    return dos_err_none;
}

int dos_get_cwd(uint8_t drive, char buffer[64]) {
    buffer[0] = '\0';
    if (drive > 26) return dos_err_invalid_drive;
    // Every drive is the one host file system.
    std::string cwd;
    for (size_t size = 256;; size *= 2) {
        cwd.resize(size);
        if (getcwd(cwd.data(), size)) break;
        if (errno != ERANGE) return dos_err_path_not_found;
    }
    cwd.resize(std::strlen(cwd.c_str()));
    // DOS gives it without the leading backslash and with '\' between
    // names, in CP437: a name CP437 cannot hold it cannot give at all.
    std::string text;
    if (cwd.size() > 1 && !dos_name_from_host(cwd.c_str() + 1, &text)) return dos_err_path_not_found;
    if (text.size() > 63) return dos_err_path_not_found;
    for (char& c : text)
        if (c == '/') c = '\\';
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return dos_err_none;
}

// In CP437 where it can be, like every name the host gives; valid until
// the next call.
const char* dos_getenv(const char* name) {
    static std::string value;
    const char* host = std::getenv(name);
    if (host == nullptr) return nullptr;
    value = dos_text_from_host(host);
    return value.c_str();
}

int dos_get_attributes(const char* path, uint8_t* attributes) {
    *attributes = 0;
    if (!*path) return dos_err_path_not_found;
    DosResolved r = dos_resolve(path);
    if (r.missing) return r.missing;
    if (!r.found_stat) return dos_err_access_denied;
    if (S_ISDIR(r.st.st_mode))
        *attributes = dos_attr_directory;
    else if (dos_mode_readonly(r.st))
        *attributes = dos_attr_readonly;
    if (!r.name.empty() && r.name[0] == '.' && r.name != "." && r.name != "..")
        *attributes |= dos_attr_hidden;
    return dos_err_none;
}
