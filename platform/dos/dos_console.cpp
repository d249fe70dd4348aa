// DOS console services: direct output, status and input without echo, and
// the transcript of everything the program wrote to the console.
#include <string>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/pc/pc_internal.h"
#include "platform/pc/pc_probes.h"

namespace {

struct Console {
    std::string transcript;
    uint8_t pending_scan = 0;   // an extended key's second byte, still to be read
};

Console console;

}   // namespace

void dos_console_reset() {
    console.transcript.clear();
    console.transcript.shrink_to_fit();
    console.pending_scan = 0;
}

void dos_console_out(uint8_t character) {
    console.transcript.push_back(static_cast<char>(character));
    if (!pc_host()->console_passthrough(character)) bios_teletype(character, 0);
}

bool dos_console_status() {
    if (console.pending_scan) return true;
    return bios_key_available(nullptr);
}

// An extended key comes as two characters: 0, then its scan code.
uint8_t dos_console_input() {
    if (console.pending_scan) {
        uint8_t scan = console.pending_scan;
        console.pending_scan = 0;
        return scan;
    }
    uint16_t code = bios_read_key();
    uint8_t character = static_cast<uint8_t>(code);
    if (character == 0) console.pending_scan = static_cast<uint8_t>(code >> 8);
    return character;
}

const char* pc_console_transcript() { return console.transcript.c_str(); }
