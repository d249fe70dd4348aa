// Records, libraries and window files.
#include "tools/wlbuild/window_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "mxwin.h"
#include "winlib/store/screen_record.h"

namespace {

// The directory's order: name fields byte by byte as signed bytes, as the
// loader's search expects.
bool name_before(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < 8; ++i) {
        // A short name counts as padded with zeros, so "AB" comes before "ABC". Bytes from 80h up
        // are negative and come before the padding: 80h is -128.
        int x = i < a.size() ? static_cast<int8_t>(a[i]) : 0;
        int y = i < b.size() ? static_cast<int8_t>(b[i]) : 0;
        if (x != y) return x < y;
    }
    return false;
}

}

// The record is built in a buffer of the largest size, the data first, since the header needs
// their length, and is then cut to what was used.
bool record_of(const Window& window, Bytes& record, std::string& error) {
    int n = window.width * window.height;
    record.assign(static_cast<size_t>(max_record_size), 0);
    // A window marked raw takes the same path as one whose encoding does not fit: both arrive
    // below with -1.
    int length = window.raw ? -1
                            : img_encode(window.cells.data(), n, record.data() + record_header_size,
                                         max_record_size - record_header_size);
    // 4,000 bytes of data mean a raw image; an encoded form of that length
    // would be taken for one.
    if (length < 0 || length == raw_image_length) {
        // Only a full screen has a raw form, so a smaller window without a usable encoding is an
        // error.
        if (n != max_image_cells) {
            error = window.name + ": the image does not fit in a record";
            return false;
        }
        std::copy(window.cells.begin(), window.cells.end(), record.begin() + record_header_size);
        length = raw_image_length;
    }
    record.resize(static_cast<size_t>(record_header_size + length));
    record_put_header(record.data(), length, window.column, window.row, window.width, window.height);
    return true;
}

// The reverse of record_of. The record is checked before any field is read, and window is left
// alone when the check fails.
bool window_of(const uint8_t* record, size_t size, bool exact, const std::string& name, Window& window,
               std::string& error) {
    int bytes = static_cast<int>(std::min<size_t>(size, max_record_size));
    if (!record_is_valid(record, bytes, exact)) {
        error = name + ": not a valid screen image record";
        return false;
    }
    window = Window{};
    window.name = name;
    window.column = record[rec_column];
    window.row = record[rec_row];
    window.width = record[rec_width];
    window.height = record[rec_height];
    int n = window.width * window.height;
    int length = record_data_length(record);
    // Two bytes for each cell, the character and then its attribute.
    window.cells.assign(static_cast<size_t>(2 * n), 0);
    if (length == raw_image_length) {
        std::copy(record + record_header_size, record + record_header_size + 2 * n, window.cells.begin());
        // Marked raw only where an encoding would be stored instead.
        Bytes encoded(static_cast<size_t>(max_record_size));
        // Asks what record_of would do with these cells. If it would store them raw anyway, no
        // mark is needed; if it would encode them, the mark makes it give back the raw record that
        // was read.
        int shrunk = img_encode(window.cells.data(), n, encoded.data(), max_record_size - record_header_size);
        window.raw = n == max_image_cells && shrunk >= 0 && shrunk != raw_image_length;
    } else {
        img_decode(record + record_header_size, length, window.width, window.height, window.cells.data());
    }
    return true;
}

// The windows are taken by value, because the sort reorders them.
bool library_of(std::vector<Window> windows, Bytes& library, std::string& error) {
    // The count is a 16-bit field that directory_of reads as signed, so 32767 is the largest it
    // can hold.
    if (windows.size() > 32767) {
        error = "a library holds at most 32,767 windows";
        return false;
    }
    std::stable_sort(windows.begin(), windows.end(),
                     [](const Window& a, const Window& b) { return name_before(a.name, b.name); });
    // After the sort equal names are neighbours, so comparing each with the one before it is
    // enough.
    for (size_t i = 1; i < windows.size(); ++i) {
        if (windows[i].name == windows[i - 1].name) {
            error = "the window " + windows[i].name + " is given twice";
            return false;
        }
    }
    size_t count = windows.size();
    // Two fixed bytes, which directory_of checks, then the count with its low byte first: 300
    // windows give 2C 01.
    library = {1, 0, static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
    Bytes members;
    // Each directory entry has 8 bytes of name and 4 of offset, so with 3 windows the first member
    // starts at 4 + 36 = 40.
    size_t offset = 4 + 12 * count;
    for (const Window& window : windows) {
        Bytes record;
        if (!record_of(window, record, error)) return false;
        for (size_t i = 0; i < 8; ++i)
            library.push_back(i < window.name.size() ? static_cast<uint8_t>(window.name[i]) : 0);
        // Counted from the start of the library, not from the end of the directory.
        uint32_t at = static_cast<uint32_t>(offset + members.size());
        for (int b = 0; b < 4; ++b) library.push_back(static_cast<uint8_t>(at >> (8 * b)));
        members.insert(members.end(), record.begin(), record.end());
    }
    library.insert(library.end(), members.begin(), members.end());
    return true;
}

bool directory_of(const Bytes& library, std::vector<LibraryEntry>& entries, std::string& error) {
    entries.clear();
    // The size is tested first, as the four header bytes are read without further checks.
    if (library.size() < 4 || library[0] != 1 || library[1] != 0) {
        error = "not a window library";
        return false;
    }
    // A count of 8000h or more comes out negative and is treated as an empty directory.
    int count = static_cast<int16_t>(library[2] | library[3] << 8);
    if (library.size() < 4 + 12 * static_cast<size_t>(std::max(count, 0))) {
        error = "the directory is cut short";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* entry = library.data() + 4 + 12 * i;
        std::string name;
        // A name of 8 characters fills its field and has no zero after it.
        for (int k = 0; k < 8 && entry[k]; ++k) name += static_cast<char>(entry[k]);
        // Low byte first. The top byte is widened before the shift, because as an int a value of
        // 80h or more would run into the sign bit.
        uint32_t offset = entry[8] | entry[9] << 8 | entry[10] << 16 | static_cast<uint32_t>(entry[11]) << 24;
        entries.push_back({name, offset});
    }
    return true;
}

bool member_window(const Bytes& library, const LibraryEntry& entry, Window& window, std::string& error) {
    // directory_of does not check offsets, so it is done here; otherwise the size passed on below
    // would wrap around.
    if (entry.offset >= library.size()) {
        error = entry.name + ": its offset lies past the end of the library";
        return false;
    }
    // Not exact: other members may follow this one in the library.
    return window_of(library.data() + entry.offset, library.size() - entry.offset, false, entry.name, window,
                     error);
}

bool read_file(const std::string& path, Bytes& bytes, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    // fread returns 0 both at the end and on an error. Only ferror tells them apart, and it must
    // be asked before the file is closed.
    bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) error = path + ": read error";
    return !failed;
}

bool write_file(const std::string& path, const Bytes& bytes, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": cannot be created";
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a failed write. Its result counts,
    // as buffered bytes may reach the disk only now.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) error = path + ": write error";
    return ok;
}
