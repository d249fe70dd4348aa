// The I/O ports: each goes to the device behind it. Ports nobody answers
// read as FFh, as an empty bus does.
#include "platform/hardware.h"
#include "platform/pc/pc_internal.h"

uint8_t pc_in(uint16_t port) {
    switch (port) {
        case 0x3DA: return pc_crt_status_read();
        case 0x20:
        case 0x40:
        case 0x42:
        case 0x43:
        case 0x61: return pc_timer_in(port);
        default: return 0xFF;
    }
}

void pc_out(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x20:
        case 0x40:
        case 0x42:
        case 0x43:
        case 0x61: pc_timer_out(port, value); break;
        default: break;
    }
}
