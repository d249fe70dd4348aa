// The batch host: the emulated PC with no screen and no input, on real
// time, for commands that run the program's file work over files the host
// opened itself.
#pragma once
#include "platform/host.h"

class BatchHost : public PcHost {
public:
    // Resets the machine and attaches it to this host. `on_file_wait` (when
    // given) is called before every read or write of a host file: once a
    // stream buffer, a place to look at the work's progress.
    explicit BatchHost(void (*on_file_wait)() = nullptr);
    ~BatchHost() override;
    BatchHost(const BatchHost&) = delete;
    BatchHost& operator=(const BatchHost&) = delete;

    uint64_t now() override;
    // No input ever comes: time passes until the deadline.
    void wait(uint64_t deadline, bool waiting_for_input) override;
    void file_wait() override;
    [[noreturn]] void exit_program(int status) override;

private:
    void (*file_wait_)();
};
