// DOS interrupt vectors (functions 35h, 25h) and the end of the process (4Ch).
#include <cstdlib>

#include "platform/dos.h"
#include "platform/dos/dos_path.h"
#include "platform/host.h"

far_handler dos_get_vector(uint8_t number) { return pc_get_vector(number); }
void dos_set_vector(uint8_t number, far_handler handler) { pc_set_vector(number, handler); }

void dos_exit(uint8_t code) {
    // The process's files are closed as they stand: one being replaced
    // keeps its old bytes.
    dos_crt_abandon_all();
    pc_host()->exit_program(code);
    std::abort();   // a host's exit_program never returns
}
