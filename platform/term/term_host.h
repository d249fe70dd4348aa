// The terminal host: the emulated PC presented on a real terminal through
// ncursesw. The terminal is put back on every way out.
#pragma once
#include "platform/host.h"

// Runs the program `entry` on a PC attached to this terminal and returns its
// exit status (the terminal already restored).
int term_run(int (*entry)(), const PcConfig& config = {});
