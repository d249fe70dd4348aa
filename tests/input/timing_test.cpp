// clk_delay on the DOS time of day of the simulated PC.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "mxwin.h"
#include "platform/dos.h"
#include "platform/sim/sim.h"
#include "tests/support/cases.h"

namespace {

// Folds the DOS time into one count of hundredths since midnight, so that readings can be
// subtracted and compared; 10:59:59.80 gives 3959980.
int32_t dos_hundredths() {
    uint8_t h, m, s, c;
    dos_get_time(&h, &m, &s, &c);
    return ((h * 60 + m) * 60 + s) * 100 + c;
}

// The same scale for a time written out in a test; at(24, 0, 0, 0) is 8640000, the length of a
// day.
constexpr int32_t at(int h, int m, int s, int c) { return ((h * 60 + m) * 60 + s) * 100 + c; }

// BIOS ticks at which the DOS clock reads a time in [from, to).
std::optional<uint32_t> ticks_reading(int32_t from, int32_t to) {
    // The BIOS tick runs at about 18.2065 per second, so this lands near the right count. The loop
    // tries up to four counts on either side, each in a fresh Sim, and takes the first whose
    // reading is in the range.
    uint32_t estimate = static_cast<uint32_t>(from / 100.0 * 18.2065);
    for (uint32_t ticks = estimate - 4; ticks <= estimate + 4; ticks++) {
        PcConfig config;
        config.start_ticks = ticks;
        Sim sim(config);
        int32_t now = dos_hundredths();
        if (now >= from && now < to) return ticks;
    }
    return std::nullopt;
}

TEST(ClkDelay, ArgumentsOutOfRangeReturnFFhAtOnce) {
    struct Case {
        int minutes, seconds, hundredths;
    };
    // Each case breaks just one field, so a check missing for that field cannot hide behind
    // another.
    const Case cases[] = {{0, 60, 0}, {0, 0, 100}, {60, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -5}};
    Sim sim;
    runtime_reset();
    auto label = [](const Case& c) {
        return std::to_string(c.minutes) + ":" + std::to_string(c.seconds) + "." +
               std::to_string(c.hundredths);
    };
    for_each_case(cases, label, [&](const Case& c) {
        double before = sim.seconds();
        EXPECT_EQ(clk_delay(c.minutes, c.seconds, c.hundredths), 0xFF);
        EXPECT_EQ(sim.seconds(), before);
    });
    double before = sim.seconds();
    EXPECT_EQ(clk_delay(0, 0, 0), 0);
    EXPECT_EQ(sim.seconds(), before);
}

TEST(ClkDelay, FiftyHundredthsAcrossTheHour) {
    auto ticks = ticks_reading(at(10, 59, 59, 80), at(10, 59, 59, 90));
    ASSERT_TRUE(ticks) << "no tick count reads 10:59:59.8x";
    PcConfig config;
    config.start_ticks = *ticks;
    Sim sim(config);
    runtime_reset();
    // The clock never reads .80 itself: the target is the start reading + 50.
    int32_t target = dos_hundredths() + 50;
    // 10:59:59.80 + 50 is 11:00:00.30, so the wait has to carry into the next hour.
    ASSERT_GE(target, at(11, 0, 0, 30));
    EXPECT_EQ(clk_delay(0, 0, 50), 0);
    int32_t now = dos_hundredths();
    EXPECT_GE(now, target);
    // The first reading at or after the target: the clock steps by 5 or 6.
    EXPECT_LT(now, target + 6);
}

TEST(ClkDelay, WaitsEndAcrossMidnightAndLongerWaitsLastTheirTime) {
    struct Case {
        int32_t from;
        int minutes, seconds, hundredths;
    };
    const Case cases[] = {
        {at(23, 59, 59, 85), 0, 0, 50},
        {at(23, 59, 59, 94), 0, 0, 5},   // .99 is never read: the next reading is 0:00:00.00
        {at(10, 59, 59, 90), 0, 0, 8},   // .98 is never read: the next is 11:00:00.01
        {at(23, 58, 30, 0), 1, 45, 0},
        {at(12, 0, 0, 0), 0, 3, 25},
    };
    for_each_case(
        cases, [](const Case& c) { return c.from; },
        [&](const Case& c) {
            // The clock steps by 5 or 6 hundredths, so a window of six holds at least one reading.
            auto ticks = ticks_reading(c.from, c.from + 6);
            ASSERT_TRUE(ticks);
            PcConfig config;
            config.start_ticks = *ticks;
            Sim sim(config);
            runtime_reset();
            int32_t start = dos_hundredths();
            double started = sim.seconds();
            EXPECT_EQ(clk_delay(c.minutes, c.seconds, c.hundredths), 0);
            int32_t delay = (c.minutes * 60 + c.seconds) * 100 + c.hundredths;
            // Adding a day before the remainder keeps the difference positive past midnight: from
            // 23:59:59.85 to 0:00:00.35 is 35 - 8639985 + 8640000 = 50.
            int32_t elapsed = (dos_hundredths() - start + at(24, 0, 0, 0)) % at(24, 0, 0, 0);
            EXPECT_GE(elapsed, delay);
            EXPECT_LT(elapsed, delay + 12);
            // Simulated seconds do not wrap at midnight. The start reading may already be almost
            // one clock step old, so the true wait can be up to 6 hundredths shorter than the
            // delay.
            EXPECT_GE(sim.seconds() - started, (delay - 6) / 100.0);
        });
}

}   // namespace
