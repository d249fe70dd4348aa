// Direct access to the cells of the 80 x 25 text screen in video memory,
// with the retrace timing that keeps a plain colour adapter free of snow.
#include <cstring>

#include "platform/bios.h"
#include "platform/hardware.h"
#include "winlib/reset.h"
#include "winlib/screen/screen_internal.h"

namespace {

constexpr uint8_t kind_monochrome = 7;
constexpr uint8_t kind_ega = 0xFF;
constexpr uint16_t crt_status_port = 0x3DA;

uint8_t scr_kind = 0;   // 0 until scr_detect has looked

uint8_t* scr_memory() { return pc_video_memory(scr_kind == kind_monochrome ? 0xB000 : 0xB800); }

// A colour adapter that gave no EGA information shows snow when video
// memory is touched outside a retrace.
bool scr_needs_retrace() { return scr_kind != kind_monochrome && scr_kind != kind_ega; }

// Steps 1 to 3 of the snow-free access: wait out a retrace in progress,
// then, with interrupts off, for the next one to begin. The caller makes
// its one transfer and then scr_retrace_done() enables interrupts again.
void scr_wait_retrace() {
    while (pc_in(crt_status_port) & 1) {}
    pc_cli();
    while (!(pc_in(crt_status_port) & 1)) {}
}
void scr_retrace_done() { pc_sti(); }

int scr_cell_index(scr_pos pos) { return scr_cell_offset(pos) / 2; }

// The cells i of a run (0 <= i < count) whose screen cells first + i lie
// on the screen; runs that the caller lets run past the last cell are cut
// there rather than written outside video memory.
void scr_clip(int first, int count, int* lo, int* hi) {
    *lo = first < 0 ? -first : 0;
    *hi = count < scr_cells - first ? count : scr_cells - first;
}

uint16_t scr_load(const uint8_t* memory, int index) {
    return static_cast<uint16_t>(memory[index * 2] | memory[index * 2 + 1] << 8);
}
void scr_save(uint8_t* memory, int index, uint16_t cell) {
    memory[index * 2] = static_cast<uint8_t>(cell);
    memory[index * 2 + 1] = static_cast<uint8_t>(cell >> 8);
}
scr_pos scr_pos_of(int index) { return scr_at(index / scr_columns, index % scr_columns); }

}   // namespace

const ScrTrace* scr_trace = nullptr;

void scr_set_trace(const ScrTrace* trace) { scr_trace = trace; }

void scr_detect() {
    if (scr_kind != 0) return;
    scr_kind = bios_get_video_mode();
    if (scr_kind == kind_monochrome) return;
    if (bios_ega_info(0x10) != 0x10) scr_kind = kind_ega;
}

int scr_is_color() {
    scr_detect();
    return scr_kind == kind_monochrome ? 0 : -1;
}

uint8_t scr_adapter_kind() { return scr_kind; }

uint16_t scr_cell_offset(scr_pos pos) { return static_cast<uint16_t>((pos >> 8) * 160 + (pos & 0xFF) * 2); }

uint16_t scr_get_cell(scr_pos pos) {
    int index = scr_cell_index(pos);
    if (index >= scr_cells) return 0;
    return scr_load(scr_memory(), index);
}

uint8_t* scr_read_cells(scr_pos pos, int count, uint8_t* dest) {
    if (count <= 0) return dest;
    uint8_t* memory = scr_memory();
    int first = scr_cell_index(pos), lo, hi;
    scr_clip(first, count, &lo, &hi);
    if (!scr_needs_retrace()) {
        if (hi > lo) std::memcpy(dest + lo * 2, memory + (first + lo) * 2, (hi - lo) * 2);
    } else {
        for (int i = lo; i < hi; i++) {
            scr_wait_retrace();
            dest[i * 2] = memory[(first + i) * 2];
            dest[i * 2 + 1] = memory[(first + i) * 2 + 1];
            scr_retrace_done();
        }
    }
    return dest + count * 2;
}

// Forward copies from the first cells of the runs upwards, backward from
// their last cells (the positions given) downwards. An overlapping forward
// copy to the right spreads its first cell, which the fill relies on.
void scr_move_cells(scr_pos dest, scr_pos src, int count, bool backward) {
    if (count <= 0) return;
    uint8_t* memory = scr_memory();
    int to = scr_cell_index(dest), from = scr_cell_index(src);
    if (backward) {
        to -= count - 1;
        from -= count - 1;
    }
    int lo_to, hi_to, lo_from, hi_from;
    scr_clip(to, count, &lo_to, &hi_to);
    scr_clip(from, count, &lo_from, &hi_from);
    int lo = lo_to > lo_from ? lo_to : lo_from;
    int hi = hi_to < hi_from ? hi_to : hi_from;
    if (hi <= lo) return;

    // A block move gives the same cells as the cell-by-cell copy unless the
    // copy runs into cells it has itself just written.
    bool spreads = backward ? (to < from && from < to + count) : (from < to && to < from + count);
    if (!scr_needs_retrace() && !spreads) {
        std::memmove(memory + (to + lo) * 2, memory + (from + lo) * 2, (hi - lo) * 2);
        if (scr_trace) {
            for (int n = 0; n < hi - lo; n++) {
                int i = backward ? hi - 1 - n : lo + n;
                scr_trace_cell(scr_pos_of(to + i), scr_load(memory, to + i));
            }
        }
        return;
    }
    bool sync = scr_needs_retrace();
    for (int n = 0; n < hi - lo; n++) {
        int i = backward ? hi - 1 - n : lo + n;
        if (sync) scr_wait_retrace();
        uint16_t cell = scr_load(memory, from + i);
        scr_save(memory, to + i, cell);
        if (sync) scr_retrace_done();
        scr_trace_cell(scr_pos_of(to + i), cell);
    }
}

uint16_t scr_put_cell(scr_pos pos, uint16_t cell) {
    int index = scr_cell_index(pos);
    if (index >= scr_cells) return cell;
    uint8_t* memory = scr_memory();
    if (scr_needs_retrace()) {
        scr_wait_retrace();
        scr_save(memory, index, cell);
        scr_retrace_done();
    } else {
        scr_save(memory, index, cell);
    }
    scr_trace_cell(scr_pos_of(index), cell);
    return cell;
}

// A run from memory is one block move on every adapter.
const uint8_t* scr_put_cells(scr_pos pos, int count, const uint8_t* src) {
    if (count <= 0) return src;
    uint8_t* memory = scr_memory();
    int first = scr_cell_index(pos), lo, hi;
    scr_clip(first, count, &lo, &hi);
    if (hi > lo) {
        std::memcpy(memory + (first + lo) * 2, src + lo * 2, (hi - lo) * 2);
        if (scr_trace) {
            for (int i = lo; i < hi; i++) scr_trace_cell(scr_pos_of(first + i), scr_load(memory, first + i));
        }
    }
    return src + count * 2;
}

void scr_put_attrs(scr_pos pos, int count, uint8_t attribute) {
    if (count <= 0) return;
    uint8_t* memory = scr_memory();
    int first = scr_cell_index(pos), lo, hi;
    scr_clip(first, count, &lo, &hi);
    bool sync = scr_needs_retrace();
    for (int i = lo; i < hi; i++) {
        if (sync) scr_wait_retrace();
        memory[(first + i) * 2 + 1] = attribute;
        if (sync) scr_retrace_done();
        scr_trace_cell(scr_pos_of(first + i), scr_load(memory, first + i));
    }
}

const char* scr_put_text(scr_pos pos, int count, uint8_t attribute, const char* src) {
    if (count <= 0) return src;
    uint8_t* memory = scr_memory();
    int first = scr_cell_index(pos), lo, hi;
    scr_clip(first, count, &lo, &hi);
    bool sync = scr_needs_retrace();
    for (int i = lo; i < hi; i++) {
        uint16_t cell = static_cast<uint16_t>(static_cast<uint8_t>(src[i]) | attribute << 8);
        if (sync) scr_wait_retrace();
        scr_save(memory, first + i, cell);
        if (sync) scr_retrace_done();
        scr_trace_cell(scr_pos_of(first + i), cell);
    }
    return src + count;
}

void scr_video_reset() {
    scr_kind = 0;
    scr_trace = nullptr;
}
