// Directory search (find first, find next) into the disk transfer area.
// Host names become DOS names only when they can be one (UTF-8 of CP437
// characters, 8.3, characters DOS allows); they are matched as DOS matches
// them, a field of 8 and a field of 3 with '?' for any character,
// regardless of case.
#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/dos_path.h"

namespace {

DosSearchRecord default_dta;
DosSearchRecord* dta = &default_dta;

struct Found {
    std::string name;   // as DOS shows it
    uint8_t attribute;
    uint16_t time, date;
    uint32_t size;
};

// A search lives in a slot named by an id kept in the search record's own
// bytes, so searches into different records do not disturb each other.
struct Search {
    uint32_t id = 0;
    std::vector<Found> found;
    size_t next = 0;
};
constexpr int search_count = 16;
Search searches[search_count];
uint32_t last_id = 0;

using Fcb = char[11];

// A name or pattern as DOS's 8 + 3 fields: '*' fills the rest of its field
// with '?', letters folded to their capitals, blanks after the end.
void to_fields(const std::string& text, Fcb fields) {
    std::memset(fields, ' ', 11);
    if (text == "." || text == "..") {
        std::memcpy(fields, text.data(), text.size());
        return;
    }
    size_t dot = text.find('.');
    std::string parts[2] = {text.substr(0, dot), dot == std::string::npos ? "" : text.substr(dot + 1)};
    const size_t start[2] = {0, 8}, width[2] = {8, 3};
    for (int f = 0; f < 2; ++f) {
        for (size_t i = 0; i < parts[f].size() && i < width[f]; ++i) {
            char c = parts[f][i];
            if (c == '*') {
                std::memset(fields + start[f] + i, '?', width[f] - i);
                break;
            }
            fields[start[f] + i] = static_cast<char>(dos_fold(static_cast<uint8_t>(c)));
        }
    }
}

bool matches(const Fcb pattern, const Fcb name) {
    for (int i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

void stamp(time_t when, uint16_t* time, uint16_t* date) {
    struct tm t {};
    localtime_r(&when, &t);
    int year = t.tm_year + 1900;
    if (year < 1980) {   // DOS dates begin in 1980
        *time = 0;
        *date = (1 << 5) | 1;
        return;
    }
    if (year > 2107) year = 2107;
    *time = static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    *date = static_cast<uint16_t>((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
}

void put_id(DosSearchRecord* record, uint32_t id) {
    std::memset(record->reserved, 0, sizeof record->reserved);
    for (int i = 0; i < 4; ++i) record->reserved[i] = static_cast<uint8_t>(id >> (8 * i));
}

uint32_t get_id(const DosSearchRecord* record) {
    uint32_t id = 0;
    for (int i = 0; i < 4; ++i) id |= static_cast<uint32_t>(record->reserved[i]) << (8 * i);
    return id;
}

void fill(DosSearchRecord* record, const Found& f) {
    record->attribute = f.attribute;
    record->time[0] = static_cast<uint8_t>(f.time);
    record->time[1] = static_cast<uint8_t>(f.time >> 8);
    record->date[0] = static_cast<uint8_t>(f.date);
    record->date[1] = static_cast<uint8_t>(f.date >> 8);
    for (int i = 0; i < 4; ++i) record->size[i] = static_cast<uint8_t>(f.size >> (8 * i));
    std::memset(record->name, 0, sizeof record->name);
    std::memcpy(record->name, f.name.data(), std::min(f.name.size(), sizeof record->name - 1));
}

bool is_host_root(const std::string& dir) {
    struct stat a, b;
    return stat(dir.c_str(), &a) == 0 && stat("/", &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The names of a directory that the pattern and the attributes select,
// "." and ".." first, then in order of name.
std::vector<Found> list(const std::string& dir, const Fcb pattern, uint8_t attributes) {
    struct Candidate {
        std::string dos, host, folded;
    };
    std::vector<Candidate> candidates;
    std::vector<Found> out;
    // Attribute 08h alone asks for the volume label, which this disk has not.
    if (attributes == dos_attr_volume) return out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    bool root = is_host_root(dir);
    while (dirent* e = readdir(d)) {
        std::string host = e->d_name;
        std::string dos = host == "." || host == ".." ? (root ? "" : host) : dos_short_name(e->d_name);
        if (dos.empty()) continue;
        std::string folded = dos;
        for (char& c : folded) c = static_cast<char>(dos_fold(static_cast<uint8_t>(c)));
        candidates.push_back({dos, host, folded});
    }
    closedir(d);
    // Names that differ only in case are one DOS name: the first in sorted
    // order stands for them, the one a lookup by that name finds.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        bool a_dot = a.dos[0] == '.', b_dot = b.dos[0] == '.';
        if (a_dot != b_dot) return a_dot;
        return a.folded != b.folded ? a.folded < b.folded : a.host < b.host;
    });
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        if (i > 0 && candidates[i - 1].folded == c.folded) continue;
        Fcb fields;
        to_fields(c.dos, fields);
        if (!matches(pattern, fields)) continue;
        struct stat st;
        if (stat((dir + "/" + c.host).c_str(), &st) != 0) continue;
        uint8_t attribute;
        if (S_ISDIR(st.st_mode)) {
            if (!(attributes & dos_attr_directory)) continue;
            attribute = dos_attr_directory;
        } else if (S_ISREG(st.st_mode)) {
            attribute = dos_mode_readonly(st) ? dos_attr_readonly : 0;
        } else {
            continue;   // devices, pipes, sockets: nothing DOS could open as a file
        }
        Found f{c.dos, attribute, 0, 0, 0};
        stamp(st.st_mtime, &f.time, &f.date);
        f.size = S_ISDIR(st.st_mode)       ? 0
                 : st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu
                                           : static_cast<uint32_t>(st.st_size);
        out.push_back(f);
    }
    return out;
}

Search* slot_for_new() {
    Search* pick = &searches[0];
    for (Search& s : searches) {
        if (s.id == 0) return &s;
        if (s.id < pick->id) pick = &s;
    }
    return pick;   // the oldest search gives way
}

}   // namespace

void dos_set_dta(DosSearchRecord* record) { dta = record ? record : &default_dta; }
DosSearchRecord* dos_get_dta() { return dta; }

int dos_find_first(const char* pattern, uint8_t attributes) {
    put_id(dta, 0);
    std::string text = pattern;
    size_t cut = text.find_last_of("\\/");
    if (cut == std::string::npos && text.size() >= 2 && text[1] == ':') cut = 1;
    std::string dir_part = cut == std::string::npos ? "" : text.substr(0, cut + 1);
    std::string name_part = cut == std::string::npos ? text : text.substr(cut + 1);

    DosResolved dir = dos_resolve(dir_part.c_str());
    if (dir.missing || !dir.found_stat || !S_ISDIR(dir.st.st_mode)) return dos_err_path_not_found;
    if (name_part.empty()) return dos_err_no_more_files;
    Fcb fields;
    to_fields(name_part, fields);
    std::vector<Found> found = list(dir.host, fields, attributes);
    if (found.empty()) return dos_err_no_more_files;

    Search* s = slot_for_new();
    s->id = ++last_id;
    if (last_id == 0xFFFFFFFFu) last_id = 0;
    s->found = std::move(found);
    s->next = 1;
    put_id(dta, s->id);
    fill(dta, s->found[0]);
    return dos_err_none;
}

int dos_find_next() {
    uint32_t id = get_id(dta);
    if (id == 0) return dos_err_no_more_files;
    for (Search& s : searches) {
        if (s.id != id) continue;
        if (s.next >= s.found.size()) {
            s = Search{};
            return dos_err_no_more_files;
        }
        fill(dta, s.found[s.next++]);
        return dos_err_none;
    }
    return dos_err_no_more_files;
}

void dos_find_reset() {
    for (Search& s : searches) s = Search{};
    last_id = 0;
    default_dta = DosSearchRecord{};
    dta = &default_dta;
}
