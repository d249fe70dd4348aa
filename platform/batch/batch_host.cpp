// The batch host: the machine's clock is the host's monotonic clock, and
// waiting is sleeping.
#include "platform/batch/batch_host.h"

#include <time.h>

#include <cstdlib>

#include "platform/hardware.h"

BatchHost::BatchHost(void (*on_file_wait)()) : file_wait_(on_file_wait) { pc_reset(PcConfig{}, this); }

BatchHost::~BatchHost() {
    if (pc_host() == this) pc_reset(pc_config(), nullptr);
}

uint64_t BatchHost::now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * pc_timer_hz +
           static_cast<uint64_t>(t.tv_nsec) * pc_timer_hz / 1000000000u;
}

void BatchHost::wait(uint64_t deadline, bool) {
    uint64_t at = now();
    if (deadline <= at) return;
    // A second at most: nothing will come, but the caller looks again.
    uint64_t cycles = deadline - at < pc_timer_hz ? deadline - at : pc_timer_hz;
    uint64_t nanoseconds = cycles * 1000000000u / pc_timer_hz;
    timespec pause{static_cast<time_t>(nanoseconds / 1000000000u),
                   static_cast<long>(nanoseconds % 1000000000u)};
    nanosleep(&pause, nullptr);
}

void BatchHost::file_wait() {
    if (file_wait_) file_wait_();
}

void BatchHost::exit_program(int status) { std::exit(status); }
