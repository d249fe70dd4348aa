// Putting the terminal back on every way out: normal end, exit(), a signal
// from outside (SIGTERM, SIGHUP, SIGINT, SIGQUIT) and a crash (SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE, SIGILL: restore, then die of the same signal),
// and a stop from outside (SIGTSTP; with raw input Ctrl+Z is a key).
// A window-size change only raises a flag and wakes the host's poll().
#pragma once
#include <string>

#include <termios.h>

// Installs the handlers (once); returns the descriptor that becomes
// readable when a signal wants the host's attention (a resize).
int term_signals_install();

// From now on a signal restores the terminal: `restore` is written as it
// is, then the terminal modes `saved` are set again. A stop from outside
// (SIGTSTP) restores it the same way; on SIGCONT `resume` is written, the
// program's modes `running` come back and the screen is drawn afresh.
void term_signals_arm(const std::string& restore, const std::string& resume, const termios& saved,
                      const termios& running);
// The terminal is back to normal: signals have nothing left to restore.
void term_signals_disarm();

// True once after each window-size change or resume; drains the wake descriptor.
bool term_signals_take_resize();
