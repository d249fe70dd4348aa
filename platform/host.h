// The seam between the emulated PC and what it runs on: a real terminal
// (platform/term) or the simulator (platform/sim). Only hosts read a real
// clock or touch the terminal; the machine calls them, never the runtime.
#pragma once
#include <cstdint>

enum class PcAdapter : uint8_t {
    monochrome,   // BIOS mode 7, video memory at B000h
    cga,          // mode 3, no answer to the EGA query
    ega,          // mode 3, an EGA-class adapter (EGA, VGA)
};

struct PcConfig {
    PcAdapter adapter = PcAdapter::ega;
    bool mouse = true;          // a mouse driver at vector 33h
    uint32_t start_ticks = 0;   // BIOS time of day at reset (ticks since midnight)
};

class PcHost {
public:
    virtual ~PcHost() = default;

    // The machine's clock, in cycles of the timer's input clock.
    virtual uint64_t now() = 0;

    // Let time pass until `deadline` (a cycle count) or until input arrives,
    // whichever is first; input goes in through bios_push_key and
    // mousedrv_motion/mousedrv_buttons. `waiting_for_input` is true when the
    // program polled the keyboard or the mouse since the last idle.
    virtual void wait(uint64_t deadline, bool waiting_for_input) = 0;

    // The first BIOS video service or video-memory access of the run.
    virtual void screen_used() {}

    // Direct console output before the screen is in use: true when the host
    // took the character (the terminal writes it to stdout as it is); false
    // lets the machine write it to video memory at the cursor.
    virtual bool console_passthrough(uint8_t) { return false; }

    // The program is about to wait on a file of the host (a stream's read
    // or write, which can take long): a host that presents the screen
    // shows it now, as a PC shows video memory at once.
    virtual void file_wait() {}

    virtual void bell() {}
    virtual void speaker(bool on, uint16_t divisor) {
        (void)on;
        (void)divisor;
    }

    // The program ends with this status (DOS function 4Ch, or main returning).
    [[noreturn]] virtual void exit_program(int status) = 0;
};

// Reset the whole machine (memory, ports, vectors, BIOS and driver state,
// open DOS handles) and attach it to a host. The host outlives the run.
void pc_reset(const PcConfig& config, PcHost* host);
PcHost* pc_host();
// A host that goes away leaves the machine: the stand-in host, whose waits
// for input fail at once, takes its place. Nothing else of the machine is
// touched, so a host may leave during the program's static destruction.
void pc_detach_host(PcHost* host);
const PcConfig& pc_config();

// For hosts presenting the screen: the adapter's video memory (B000h on the
// monochrome adapter, else B800h), read without counting as a use of it.
uint8_t* pc_adapter_memory();
