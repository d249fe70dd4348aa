// The machine itself: configuration, host, memory, interrupt flag and
// vector table, and the machine's reset.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/bios.h"
#include "platform/hardware.h"
#include "platform/mousedrv.h"
#include "platform/pc/pc_internal.h"
#include "platform/pc/pc_probes.h"

namespace {

constexpr uint16_t colour_segment = 0xB800, mono_segment = 0xB000;
constexpr int video_bytes = 4096;

// Until a host attaches: time passes only in idle, no input ever comes
// (a wait for it fails rather than hangs), and the end of the program ends
// the process.
class StandInHost : public PcHost {
public:
    uint64_t now() override { return now_; }
    void wait(uint64_t deadline, bool waiting_for_input) override {
        if (waiting_for_input)
            throw std::runtime_error("the program waits for input and no host is attached");
        if (deadline > now_) now_ = deadline;
        if (now_ - since_reset_ > uint64_t{3600} * pc_timer_hz)
            throw std::runtime_error("the program idled an hour and no host is attached");
    }
    void reset() { since_reset_ = now_; }
    [[noreturn]] void exit_program(int status) override {
        std::fprintf(stderr, "program ended with status %d and no host attached\n", status);
        std::exit(status);
    }

private:
    uint64_t now_ = 0;
    uint64_t since_reset_ = 0;
};

// Never destroyed: a host may leave the machine during the program's static
// destruction, after this file's other statics are gone.
StandInHost& stand_in() {
    static StandInHost* const host = new StandInHost;
    return *host;
}

struct Machine {
    PcConfig config;
    PcHost* host = nullptr;   // none: the stand-in
    uint8_t colour_memory[video_bytes];
    uint8_t mono_memory[video_bytes];
    far_handler vectors[256];
    bool interrupts = true;
    bool input_polled = false;
    int polls_since_idle = 0;
    bool screen_used = false;
    bool crt_bit = false;
    PcStats stats;
};

Machine machine;

// The BIOS's mode set leaves the screen blank in the normal attribute.
void blank_video(uint8_t* memory) {
    std::memset(memory, 0, video_bytes);
    for (int cell = 0; cell < 2000; ++cell) {
        memory[cell * 2] = ' ';
        memory[cell * 2 + 1] = 0x07;
    }
}

}   // namespace

void pc_reset(const PcConfig& config, PcHost* host) {
    machine.config = config;
    machine.host = host;
    stand_in().reset();
    blank_video(machine.colour_memory);
    blank_video(machine.mono_memory);
    for (far_handler& vector : machine.vectors) vector = nullptr;
    machine.vectors[0x08] = bios_timer_handler;
    machine.vectors[0x33] = config.mouse ? mousedrv_entry : nullptr;
    machine.interrupts = true;
    machine.input_polled = false;
    machine.polls_since_idle = 0;
    machine.screen_used = false;
    machine.crt_bit = false;
    machine.stats = {};
    pc_timer_reset();
    bios_video_reset();
    bios_keyboard_reset();
    bios_time_reset(config.start_ticks);
    mousedrv_power_on();
    dos_console_reset();
    dos_files_reset();
}

PcHost* pc_host() { return machine.host ? machine.host : &stand_in(); }

void pc_detach_host(PcHost* host) {
    if (machine.host != host || host == nullptr) return;
    machine.host = nullptr;
    stand_in().reset();
}
const PcConfig& pc_config() { return machine.config; }

const PcStats& pc_stats() { return machine.stats; }
PcStats& pc_stats_mutable() { return machine.stats; }
void pc_clear_stats() { machine.stats = {}; }

uint8_t* pc_video_memory_peek(uint16_t segment) {
    if (segment == colour_segment) return machine.colour_memory;
    if (segment == mono_segment) return machine.mono_memory;
    return nullptr;
}

uint8_t* pc_adapter_memory() {
    return machine.config.adapter == PcAdapter::monochrome ? machine.mono_memory : machine.colour_memory;
}

uint8_t* pc_video_memory(uint16_t segment) {
    uint8_t* memory = pc_video_memory_peek(segment);
    if (memory) pc_note_screen_use();
    return memory;
}

void pc_note_screen_use() {
    if (machine.screen_used) return;
    machine.screen_used = true;
    pc_host()->screen_used();
}

// A program that polls without idling still lets time pass, as a processor
// in a busy loop does: every so many polls the machine idles once, so no
// such loop can hang the machine.
void pc_note_poll() {
    constexpr int polls_per_idle = 4096;
    if (++machine.polls_since_idle >= polls_per_idle) pc_idle();
}

void pc_note_input_poll() {
    machine.input_polled = true;
    pc_note_poll();
}

// Taken by idle: whether the program polled for input since the last idle.
bool pc_take_input_poll() {
    bool polled = machine.input_polled;
    machine.input_polled = false;
    machine.polls_since_idle = 0;
    return polled;
}

// Bit 0 (and the vertical retrace bit 3) toggles on every read, so that
// both halves of a retrace wait end; a read that sees the retrace begin with
// interrupts off is the end of one synchronised wait.
uint8_t pc_crt_status_read() {
    machine.crt_bit = !machine.crt_bit;
    ++machine.stats.crt_status_reads;
    if (machine.crt_bit && !machine.interrupts) ++machine.stats.retrace_waits;
    return machine.crt_bit ? 0x09 : 0x00;
}

void pc_cli() { machine.interrupts = false; }
void pc_sti() { machine.interrupts = true; }
bool pc_interrupts_enabled() { return machine.interrupts; }

far_handler pc_get_vector(uint8_t number) { return machine.vectors[number]; }
void pc_set_vector(uint8_t number, far_handler handler) { machine.vectors[number] = handler; }
