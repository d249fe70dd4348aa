// clk_delay: a short wait on the DOS time of day.
#include <cstdint>

#include "mxwin.h"
#include "platform/dos.h"
#include "platform/hardware.h"

namespace {

constexpr int32_t hundredths_a_day = 24 * 60 * 60 * 100;

int32_t time_of_day() {
    uint8_t hour, minute, second, hundredth;
    dos_get_time(&hour, &minute, &second, &hundredth);
    return ((hour * 60 + minute) * 60 + second) * 100 + hundredth;
}

}   // namespace

int clk_delay(int minutes, int seconds, int hundredths) {
    if (minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 || hundredths < 0 || hundredths > 99)
        return 0xFF;
    int32_t delay = (minutes * 60 + seconds) * 100 + hundredths;
    // Elapsed time counted modulo a day: the clock moves in steps of about
    // 5.5 hundredths and can step over a target at the end of an hour or of
    // the day, which a comparison of the fields would never see reached.
    int32_t start = time_of_day();
    for (;;) {
        int32_t elapsed = (time_of_day() - start + hundredths_a_day) % hundredths_a_day;
        if (elapsed >= delay) return 0;
        pc_idle();
    }
}
