// What the machine records of a run, for the simulator and the tests: a
// host implements the seam in host.h and needs none of this.
#pragma once
#include <cstdint>

struct PcSpeakerEvent {
    uint64_t at;
    bool on;
    uint16_t divisor;
};
struct PcStats {
    uint64_t retrace_waits;   // reads of 3DAh that saw bit 0 set with interrupts off
    uint64_t crt_status_reads;
    uint64_t timer_interrupts;     // channel 0 interrupts delivered
    uint64_t video_mode_queries;   // BIOS function 0Fh calls
};
const PcStats& pc_stats();
void pc_clear_stats();
// Speaker on/off changes, in order, with channel 2's divisor at the time.
int pc_speaker_events(const PcSpeakerEvent** events);
// Timer channel 0's programmed count (0 means 65536).
uint16_t pc_timer0_count();
// Everything written through DOS console output or standard output this run.
const char* pc_console_transcript();
