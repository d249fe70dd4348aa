// DOS paths on the Linux file system: '\' and '/' separate, a drive letter
// names the host root, names go to the host in UTF-8, and are found
// regardless of case so that the upper-case names DOS programs make find
// the user's files.
#include "platform/dos/dos_path.h"

#include <dirent.h>
#include <strings.h>
#include <cerrno>
#include <cstring>

#include "platform/dos.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string join(const std::string& base, const std::string& name) {
    if (base.empty()) return name;
    if (base == "/") return "/" + name;
    return base + "/" + name;
}

// Whether a host name is `name` regardless of case: a DOS name compared
// as DOS names are, a name in host form by its ASCII letters alone.
bool same_regardless_of_case(const char* host, const std::string& name, bool host_form) {
    if (host_form) return strcasecmp(host, name.c_str()) == 0;
    std::string dos;
    return dos_name_from_host(host, &dos) && dos_same_name(dos, name);
}

// The first name in sorted order that equals `name` regardless of case.
bool find_any_case(const std::string& dir, const std::string& name, bool host_form, std::string* found) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = readdir(d)) {
        if (!same_regardless_of_case(e->d_name, name, host_form)) continue;
        if (!any || std::strcmp(e->d_name, found->c_str()) < 0) *found = e->d_name;
        any = true;
    }
    closedir(d);
    return any;
}

// `host` exactly, else `name` regardless of case. A stat failure other
// than "not there" counts as found, so the open reports the host's error.
bool find_as(const std::string& base, const std::string& host, const std::string& name, bool host_form,
             std::string* path) {
    std::string exact = join(base, host);
    struct stat st;
    if (stat(exact.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG)) {
        *path = exact;
        return true;
    }
    std::string match;
    if (!find_any_case(base, name, host_form, &match)) return false;
    *path = join(base, match);
    return true;
}

// One component, as the UTF-8 of its characters; a name in host form (a
// host path from the environment) then as it stands, so that a directory
// CP437 cannot name still leads to its files. Only the first form is ever
// created: a typed name is made as the glyphs the user sees.
bool resolve_component(const std::string& base, const std::string& name, std::string* path) {
    if (dos_name_forbidden(name)) return false;
    if (find_as(base, dos_name_to_host(name), name, false, path)) return true;
    return dos_host_form(name) && find_as(base, name, name, true, path);
}

// DOS reads "SONG." as SONG with an empty extension.
std::string dos_component(const std::string& given) {
    if (given == "." || given == "..") return given;
    size_t end = given.find_last_not_of('.');
    return end == std::string::npos ? given : given.substr(0, end + 1);
}

}   // namespace

bool dos_name_forbidden(const std::string& name) {
    if (name.empty()) return true;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || std::strchr("*?\"<>|:", c)) return true;
    return false;
}

DosResolved dos_resolve(const char* dos_path) {
    DosResolved r;
    const char* p = dos_path;
    if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') p += 2;
    std::string base = is_separator(*p) ? "/" : "";

    const char* last = p;
    for (const char* q = p; *q; ++q)
        if (is_separator(*q)) last = q + 1;
    r.name = dos_component(last);

    std::string component;
    for (const char* q = p;; ++q) {
        if (*q && !is_separator(*q)) {
            component += *q;
            continue;
        }
        if (!component.empty()) {
            component = dos_component(component);
            std::string next;
            if (r.missing) {
                base = join(base, dos_name_to_host(component));
            } else if (resolve_component(base, component, &next)) {
                base = next;
            } else {
                // Not there: a file, unless the way to it is no directory.
                struct stat st;
                bool in_directory = base.empty() || (stat(base.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
                r.missing = (!*q && in_directory) ? dos_err_file_not_found : dos_err_path_not_found;
                base = join(base, dos_name_to_host(component));
            }
            component.clear();
        }
        if (!*q) break;
    }
    // A path that ends in a separator names a directory: a component missing
    // there is a path not found.
    if (r.missing && r.name.empty()) r.missing = dos_err_path_not_found;
    r.host = base.empty() ? "." : base;
    if (!r.missing) r.found_stat = stat(r.host.c_str(), &r.st) == 0;
    return r;
}

bool dos_host_path(const char* dos_path, char* host_path, int size) {
    if (size <= 0) return false;
    DosResolved r = dos_resolve(dos_path);
    bool fits = r.host.size() < static_cast<size_t>(size);
    size_t n = fits ? r.host.size() : static_cast<size_t>(size) - 1;
    std::memcpy(host_path, r.host.data(), n);
    host_path[n] = '\0';
    return fits && !r.missing;
}

std::string dos_short_name(const char* host_name) {
    static const char forbidden[] = "\"*+,./:;<=>?[\\]|";
    std::string name;
    if (!dos_name_from_host(host_name, &name)) return "";
    std::string out;
    int base = 0, ext = -1;   // lengths; ext -1 before the '.'
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name.c_str()); *c; ++c) {
        if (*c == '.') {
            if (ext >= 0 || base == 0) return "";
            ext = 0;
            out += '.';
            continue;
        }
        if (*c <= 0x20 || *c == 0x7F || std::strchr(forbidden, *c)) return "";
        if (ext >= 0 ? ++ext > 3 : ++base > 8) return "";
        out += static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
    }
    if (base == 0 || ext == 0) return "";
    return out;
}

int dos_error_from_host(int host_errno) {
    static const struct {
        int host, dos;
    } table[] = {
        {ENOENT, dos_err_file_not_found},       {ENOTDIR, dos_err_path_not_found},
        {ENAMETOOLONG, dos_err_path_not_found}, {ELOOP, dos_err_path_not_found},
        {EMFILE, dos_err_too_many_open},        {ENFILE, dos_err_too_many_open},
        {EBADF, dos_err_invalid_handle},
    };
    for (const auto& e : table)
        if (e.host == host_errno) return e.dos;
    return dos_err_access_denied;
}
