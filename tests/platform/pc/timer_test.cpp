// The system timer, its interrupt, the BIOS time of day and the DOS clock.
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/hardware.h"
#include "platform/pc/pc_probes.h"
#include "platform/sim/sim.h"
#include "tests/support/cases.h"

namespace {

// Programs the timer and speaker through their ports, lets virtual time pass, and compares ticks,
// interrupts and event times with the sums. Time moves through Sim::advance, through idling or
// through polling the tick count. The timer's interrupt goes through vector 0x08, which tests
// replace to count calls or to withhold the acknowledgement; the BIOS handler there feeds the tick
// count, from which the DOS clock is derived. Handler counters live at namespace scope, so a test
// clears them before installing its handler.
void program_channel0(uint16_t count) {
    // The control byte goes first, then the count as low byte and high byte: 16384 is 0x4000, sent
    // as 0x00 and 0x40.
    pc_out(0x43, 0x36);
    pc_out(0x40, static_cast<uint8_t>(count));
    pc_out(0x40, static_cast<uint8_t>(count >> 8));
}

TEST(Timer, BiosTicksAtTheStandardRate) {
    Sim sim;
    sim.advance(60);
    // 1,193,182 / 65,536 * 60 = 1092.4 ticks.
    EXPECT_EQ(bios_tick_count(), 1092u);
    EXPECT_EQ(pc_stats().timer_interrupts, 1092u);
}

TEST(Timer, FastCountGivesFourTimesTheInterrupts) {
    Sim sim;
    program_channel0(16384);
    EXPECT_EQ(pc_timer0_count(), 16384);
    sim.advance(60);
    // 1,193,182 / 16,384 * 60 = 4369.6: the BIOS handler sees all of them.
    EXPECT_EQ(pc_stats().timer_interrupts, 4369u);
    // The BIOS handler adds a tick per interrupt at whatever rate, so its clock now runs four
    // times too fast. A program that wants the right time passes on one interrupt in four, as
    // counting_handler does.
    EXPECT_EQ(bios_tick_count(), 4369u);
}

TEST(Timer, ReprogrammingRestartsThePeriod) {
    Sim sim;
    sim.advance(0.05);   // 59,659 cycles: just short of the first tick
    EXPECT_EQ(bios_tick_count(), 0u);
    // A count of 0 stands for 65,536, the standard period. Had the old period run on, its tick
    // would have come at 0.055 s, inside the next advance.
    program_channel0(0);
    sim.advance(0.05);   // the period began again at 0.05 s
    EXPECT_EQ(bios_tick_count(), 0u);
    sim.advance(0.01);
    EXPECT_EQ(bios_tick_count(), 1u);
}

// A chained handler of the effect kind: counts, passes every fourth on.
int fast_ticks;
uint64_t tick_times[8];
// Has to be set before counting_handler is installed, since every fourth interrupt calls through
// it.
far_handler saved;
// Each interrupt has to be acknowledged once or no more arrive. The BIOS handler does that on the
// fourth call; on the others this handler writes the end of interrupt itself.
void counting_handler() {
    if (fast_ticks < 8) tick_times[fast_ticks] = pc_now();
    if (++fast_ticks % 4 == 0)
        saved();
    else
        pc_out(0x20, 0x20);
}

TEST(Timer, EachInterruptAtItsOwnTimeWithInterruptsOff) {
    Sim sim;
    fast_ticks = 0;
    saved = dos_get_vector(0x08);
    EXPECT_EQ(saved, &bios_timer_handler);
    dos_set_vector(0x08, counting_handler);
    program_channel0(16384);
    sim.advance(1);
    // 1,193,182 / 16,384 = 72.8 interrupts in the second; a quarter of 72 reaches the BIOS, giving
    // its usual 18 ticks.
    EXPECT_EQ(fast_ticks, 72);
    EXPECT_EQ(bios_tick_count(), 18u);
    // One advance covers the whole second, yet each interrupt sees its own due time in timer
    // cycles, not the end of the advance.
    for (int n = 0; n < 8; ++n) EXPECT_EQ(tick_times[n], 16384u * (n + 1)) << n;
    dos_set_vector(0x08, saved);
    program_channel0(0);
    EXPECT_EQ(dos_get_vector(0x08), &bios_timer_handler);
}

int unacknowledged_calls;
void unacknowledged_handler() { ++unacknowledged_calls; }

TEST(Timer, UnacknowledgedInterruptStopsFurtherOnes) {
    Sim sim;
    unacknowledged_calls = 0;
    pc_set_vector(0x08, unacknowledged_handler);
    // Time for 91 interrupts, but the first is not acknowledged and holds back the rest.
    sim.advance(5);
    EXPECT_EQ(unacknowledged_calls, 1);
    // An end of interrupt lets the waiting request in.
    pc_out(0x20, 0x20);
    // Longer than one period, yet one more call is all that comes: the handler again leaves its
    // interrupt unacknowledged.
    sim.advance(0.06);
    EXPECT_EQ(unacknowledged_calls, 2);
}

TEST(Timer, NoInterruptsWhileTheFlagIsClear) {
    Sim sim;
    pc_cli();
    sim.advance(2);
    EXPECT_EQ(bios_tick_count(), 0u);
    pc_sti();
    // Far too short for a new period to end, so the tick counted below can only be the held one.
    sim.advance(0.001);
    // The one request held while interrupts were off; the rest were lost.
    EXPECT_EQ(bios_tick_count(), 1u);
}

TEST(Timer, VectorsGetAndSet) {
    Sim with_mouse;
    EXPECT_NE(dos_get_vector(0x33), nullptr);
    EXPECT_EQ(dos_get_vector(0x21), nullptr);
    dos_set_vector(0x60, unacknowledged_handler);
    EXPECT_EQ(pc_get_vector(0x60), &unacknowledged_handler);
    PcConfig no_mouse;
    no_mouse.mouse = false;
    // The new Sim resets the vector table, so the handler put at 0x60 above is gone as well.
    Sim without(no_mouse);
    EXPECT_EQ(dos_get_vector(0x33), nullptr);
    EXPECT_EQ(dos_get_vector(0x60), nullptr);
}

TEST(TimeOfDay, MidnightWrap) {
    PcConfig config;
    // 0x1800B0 ticks, 1,573,040, make a day. Starting two short, each advance of 0.06 s crosses
    // one tick: the first reaches the last tick of the day, the second wraps to 0.
    config.start_ticks = 0x1800B0 - 2;
    Sim sim(config);
    sim.advance(0.06);
    bool midnight = false;
    EXPECT_EQ(bios_tick_count(&midnight), 0x1800B0u - 1);
    EXPECT_FALSE(midnight);
    sim.advance(0.06);
    EXPECT_EQ(bios_tick_count(&midnight), 0u);
    EXPECT_TRUE(midnight);
    EXPECT_EQ(bios_tick_count(&midnight), 0u);
    EXPECT_FALSE(midnight) << "the flag is given once";
}

// The expected times are ticks * 8,640,000 / 1,573,040 in hundredths, truncated, which spreads the
// day evenly over its ticks. Tick 65543 gives 359,998.17, so 0:59:59.98; working from the timer's
// frequency would give .97.
TEST(TimeOfDay, DosClockFromTicks) {
    struct Case {
        uint32_t ticks;
        uint8_t h, m, s, hs;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {1, 0, 0, 0, 5},   // 5.49 hundredths, truncated
        {2, 0, 0, 0, 10},
        {18, 0, 0, 0, 98},
        {19, 0, 0, 1, 4},
        {65543, 0, 59, 59, 98},
        {65544, 1, 0, 0, 3},   // the first reading of the hour
        {0x1800B0 - 1, 23, 59, 59, 94},
    };
    for_each_case(
        cases, [](const Case& c) { return c.ticks; },
        [&](const Case& c) {
            PcConfig config;
            config.start_ticks = c.ticks;
            Sim sim(config);
            uint8_t h, m, s, hs;
            dos_get_time(&h, &m, &s, &hs);
            EXPECT_EQ(h, c.h);
            EXPECT_EQ(m, c.m);
            EXPECT_EQ(s, c.s);
            EXPECT_EQ(hs, c.hs);
        });
}

TEST(TimeOfDay, DosClockStepsAndWrapsAtMidnight) {
    PcConfig config;
    config.start_ticks = 0x1800B0 - 1;
    Sim sim(config);
    uint8_t h, m, s, hs;
    dos_get_time(&h, &m, &s, &hs);
    // Packs the four fields into one decimal number, hhmmss and hundredths, so a single comparison
    // covers them: 23:59:59.94 is 23595994.
    EXPECT_EQ(h * 1000000 + m * 10000 + s * 100 + hs, 23595994);
    sim.advance(0.06);
    dos_get_time(&h, &m, &s, &hs);
    EXPECT_EQ(h * 1000000 + m * 10000 + s * 100 + hs, 0);
}

}   // namespace

namespace {

void tone(uint16_t divisor, int ticks) {
    pc_out(0x43, 0xB6);
    pc_out(0x42, static_cast<uint8_t>(divisor));
    pc_out(0x42, static_cast<uint8_t>(divisor >> 8));
    // Sound needs both low bits, the gate and the speaker's data line; reading the port first
    // keeps its other bits.
    pc_out(0x61, pc_in(0x61) | 3);
    for (int n = 0; n < ticks; ++n) {
        // Waits for the count to change, so the length is in tick boundaries: a tone begun between
        // two ticks would have a shorter first tick.
        uint32_t start = bios_tick_count();
        while (bios_tick_count() == start) pc_idle();
    }
    pc_out(0x61, pc_in(0x61) & ~3);
}

TEST(Speaker, TonesWithTheirDivisors) {
    Sim sim;
    tone(1335, 1);
    tone(1781, 1);
    pc_out(0x61, 1);   // gate alone: silent
    pc_out(0x61, 0);
    const PcSpeakerEvent* events = nullptr;
    ASSERT_EQ(pc_speaker_events(&events), 4);
    struct Expected {
        bool on;
        uint16_t divisor;
        uint64_t at;
    };
    // Times are in timer cycles, 65,536 to a tick. The second tone starts in the very cycle the
    // first ends, as the port writes between them take no virtual time.
    const Expected expected[] = {
        {true, 1335, 0}, {false, 1335, 65536}, {true, 1781, 65536}, {false, 1781, 131072}};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(events[n].on, expected[n].on) << n;
        EXPECT_EQ(events[n].divisor, expected[n].divisor) << n;
        EXPECT_EQ(events[n].at, expected[n].at) << n;
    }
}

// A loop that forgets to idle still sees the clock move and cannot hang.
TEST(Timer, PollingWithoutIdleLetsTimePass) {
    Sim sim;
    uint32_t start = bios_tick_count();
    while (bios_tick_count() == start) {}
    EXPECT_EQ(bios_tick_count(), start + 1);
}

}   // namespace

namespace {

TEST(Timer, LatchedCountReadsBack) {
    Sim sim;
    program_channel0(16384);
    sim.advance(0.0001);   // 119 cycles into the period
    pc_out(0x43, 0x00);    // latch channel 0
    sim.advance(0.001);    // the latch holds while time passes
    // Low byte first, in a statement of its own: C++ does not fix which operand of | is evaluated
    // first, and the two reads must not swap.
    uint16_t low = pc_in(0x40);
    uint16_t value = static_cast<uint16_t>(pc_in(0x40) << 8 | low);
    // The counter runs down from 16384. The advance after the latch, about 1193 cycles, must not
    // show.
    EXPECT_EQ(value, 16384 - 119);
}

}   // namespace
