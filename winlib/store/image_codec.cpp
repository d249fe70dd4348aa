// The run-length form of a screen image: the character plane and then the
// attribute plane, each a sequence of items run, literal, run, literal ...
// A run is a 16-bit count and one value; a literal a 16-bit count and that
// many bytes. Characters and attributes are taken apart because each alone
// repeats far more than the cells do.
#include "mxwin.h"
#include "winlib/store/screen_record.h"

namespace {

// The encoder's output: every byte is checked against the limit, so the
// encoding fails the moment it would grow past it.
struct Output {
    uint8_t* dest;
    int limit;
    int length = 0;
    bool put(uint8_t byte) {
        if (length >= limit) return false;
        dest[length++] = byte;
        return true;
    }
    bool put_count(int count) {
        return put(static_cast<uint8_t>(count)) && put(static_cast<uint8_t>(count >> 8));
    }
};

// Five equal bytes from i on, all within the plane, are worth a run item;
// fewer stay inside a literal.
bool run_of_five(const uint8_t* plane, int i, int n) {
    if (i + 4 >= n) return false;
    for (int k = 1; k <= 4; ++k)
        if (plane[2 * (i + k)] != plane[2 * i]) return false;
    return true;
}

// One plane: every second byte of `plane`, n of them.
bool encode_plane(const uint8_t* plane, int n, Output& out) {
    int i = 0;
    while (i < n) {
        uint8_t value = plane[2 * i];
        int run = 1;
        while (i + run < n && plane[2 * (i + run)] == value) ++run;
        if (!out.put_count(run) || !out.put(value)) return false;
        i += run;
        if (i == n) break;

        int count_at = out.length;
        if (!out.put_count(0)) return false;
        int taken = 0;
        while (i < n && !run_of_five(plane, i, n)) {
            if (!out.put(plane[2 * i])) return false;
            ++i;
            ++taken;
        }
        out.dest[count_at] = static_cast<uint8_t>(taken);
        out.dest[count_at + 1] = static_cast<uint8_t>(taken >> 8);
    }
    return true;
}

// The decoder's input: reads stop at the end of the data.
struct Input {
    const uint8_t* data;
    int length;
    int at = 0;
    bool get(uint8_t* byte) {
        if (at >= length) return false;
        *byte = data[at++];
        return true;
    }
    bool get_count(int* count) {
        uint8_t low, high;
        if (!get(&low) || !get(&high)) return false;
        *count = low | high << 8;
        return true;
    }
};

// One plane into every second byte of `plane`. False when the data ran out.
// An item that would pass the end of the plane is cut there: its excess is
// read over, never written.
bool decode_plane(Input& in, int n, uint8_t* plane) {
    int i = 0;
    while (i < n) {
        int count;
        uint8_t value;
        // The run item is read whole, value included; a run of nothing
        // then ends the plane early.
        if (!in.get_count(&count) || !in.get(&value)) return false;
        if (count == 0) return true;
        for (int k = 0; k < count && i < n; ++k) plane[2 * i++] = value;
        if (i >= n) break;

        if (!in.get_count(&count)) return false;
        for (int k = 0; k < count; ++k) {
            if (!in.get(&value)) return false;
            if (i < n) plane[2 * i++] = value;
        }
    }
    return true;
}

}

int img_encode(const uint8_t* cells, int n, uint8_t* dest, int limit) {
    Output out{dest, limit};
    if (n < 0 || n > max_image_cells) return -1;   // no plane is longer than a screen
    if (!encode_plane(cells, n, out) || !encode_plane(cells + 1, n, out)) return -1;
    return out.length;
}

void img_decode(const uint8_t* data, int data_length, int width, int height, uint8_t* dest) {
    if (width <= 0 || height <= 0) return;
    int n = width * height;
    Input in{data, data_length};
    if (decode_plane(in, n, dest)) decode_plane(in, n, dest + 1);
}
