// The system timer (channels 0 and 2), the interrupt controller's IRQ0 and
// the speaker gate, the machine's clock, and idle, where time passes and
// the timer's interrupts are delivered.
#include <vector>

#include "platform/hardware.h"
#include "platform/pc/pc_internal.h"
#include "platform/pc/pc_probes.h"

namespace {

constexpr uint64_t never = ~uint64_t{0};

// One channel's count as it is written: low byte, then high byte; and as
// it is read back, latched or running.
struct Channel {
    uint16_t count = 0;       // 0 counts 65536
    uint8_t access = 3;       // 1 low byte only, 2 high byte only, 3 low then high
    bool high_next = false;   // the low byte came, the high one is due
    uint8_t low = 0;
    bool read_high_next = false;
    bool latched = false;
    uint16_t latch = 0;
};

struct Timer {
    Channel channel0, channel2;
    uint64_t next_irq = never;     // when channel 0 next interrupts
    bool irq_requested = false;    // IRQ0 raised, not yet taken
    bool irq_in_service = false;   // taken, not yet acknowledged
    uint8_t gate = 0;              // port 61h
    bool speaker_on = false;
    std::vector<PcSpeakerEvent> speaker_events;
    // While a handler runs, the machine's time is the interrupt's own.
    int handler_depth = 0;
    uint64_t handler_time = 0;
};

Timer timer;

uint64_t period(const Channel& channel) { return channel.count ? channel.count : 65536; }

void speaker_update() {
    bool on = (timer.gate & 0x03) == 0x03;
    if (on == timer.speaker_on) return;
    timer.speaker_on = on;
    timer.speaker_events.push_back({pc_now(), on, timer.channel2.count});
    pc_host()->speaker(on, timer.channel2.count);
}

// A complete count starts the channel's period afresh.
void count_loaded(int number) {
    if (number == 0) {
        timer.next_irq = pc_now() + period(timer.channel0);
    } else if (timer.speaker_on) {
        pc_host()->speaker(true, timer.channel2.count);
    }
}

void write_count(int number, uint8_t value) {
    Channel& channel = number == 0 ? timer.channel0 : timer.channel2;
    switch (channel.access) {
        case 1: channel.count = value; break;
        case 2: channel.count = static_cast<uint16_t>(value << 8); break;
        default:
            if (!channel.high_next) {
                channel.low = value;
                channel.high_next = true;
                return;
            }
            channel.high_next = false;
            channel.count = static_cast<uint16_t>(value << 8 | channel.low);
            break;
    }
    count_loaded(number);
}

// Control word: channel in bits 7-6, access in bits 5-4. A channel being
// reprogrammed waits for its new count; a latch command (access 0) changes nothing.
// What the counter holds now: channel 0 counts down to its next interrupt.
uint16_t counter_value(int number) {
    if (number != 0 || timer.next_irq == never) return timer.channel2.count;
    uint64_t now = pc_now();
    uint64_t left = timer.next_irq > now ? timer.next_irq - now : 0;
    return static_cast<uint16_t>(left);
}

void write_control(uint8_t value) {
    int number = value >> 6;
    uint8_t access = (value >> 4) & 3;
    if (number != 0 && number != 2) return;
    Channel& channel = number == 0 ? timer.channel0 : timer.channel2;
    if (access == 0) {
        if (!channel.latched) channel.latch = counter_value(number);
        channel.latched = true;
        channel.read_high_next = false;
        return;
    }
    channel.access = access;
    channel.high_next = false;
    channel.read_high_next = false;
    channel.latched = false;
    if (number == 0) timer.next_irq = never;
}

uint8_t read_count(int number) {
    Channel& channel = number == 0 ? timer.channel0 : timer.channel2;
    uint16_t value = channel.latched ? channel.latch : counter_value(number);
    bool high = channel.access == 2 || (channel.access == 3 && channel.read_high_next);
    if (channel.access == 3) channel.read_high_next = !channel.read_high_next;
    // A latch holds until all of it has been read.
    if (channel.access != 3 || !channel.read_high_next) channel.latched = false;
    return static_cast<uint8_t>(high ? value >> 8 : value);
}

// Calls vector 08h as the processor takes an interrupt: flags saved,
// interrupts off, back as they were on return.
void take_irq0(uint64_t at) {
    timer.irq_requested = false;
    timer.irq_in_service = true;
    ++pc_stats_mutable().timer_interrupts;
    far_handler handler = pc_get_vector(0x08);
    if (!handler) return;   // nothing there: the interrupt stays in service
    bool interrupts = pc_interrupts_enabled();
    uint64_t outer_time = timer.handler_time;
    struct Restore {
        bool interrupts;
        uint64_t time;
        ~Restore() {
            --timer.handler_depth;
            timer.handler_time = time;
            if (interrupts)
                pc_sti();
            else
                pc_cli();
        }
    } restore{interrupts, outer_time};
    ++timer.handler_depth;
    timer.handler_time = at;
    pc_cli();
    handler();
}

bool irq0_deliverable() { return pc_interrupts_enabled() && !timer.irq_in_service; }

// Every channel-0 period that has ended by now raises IRQ0, one at a time,
// each taken at its own time; a request already waiting absorbs the next.
void deliver_due(uint64_t now) {
    while (timer.next_irq != never && timer.next_irq <= now) {
        uint64_t at = timer.next_irq;
        uint64_t step = period(timer.channel0);
        if (timer.irq_requested && !irq0_deliverable()) {
            // Lost while one waits: skip straight past them.
            timer.next_irq += (now - at) / step * step + step;
            break;
        }
        timer.next_irq = at + step;
        timer.irq_requested = true;
        if (irq0_deliverable()) take_irq0(at);
    }
    if (timer.irq_requested && irq0_deliverable()) take_irq0(now);
}

}   // namespace

void pc_timer_reset() {
    timer = Timer{};
    // The BIOS leaves channel 0 at the standard count, running since power-on.
    timer.next_irq = pc_now() + period(timer.channel0);
}

uint8_t pc_timer_in(uint16_t port) {
    switch (port) {
        case 0x20: return 0;
        case 0x61: return timer.gate;
        case 0x40: return read_count(0);
        case 0x42: return read_count(2);
        default: return 0xFF;
    }
}

void pc_timer_out(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x20:
            // End of interrupt: the plain command (20h), or the one that names IRQ0 (60h).
            if (value == 0x20 || value == 0x60) timer.irq_in_service = false;
            break;
        case 0x40: write_count(0, value); break;
        case 0x42: write_count(2, value); break;
        case 0x43: write_control(value); break;
        case 0x61:
            timer.gate = value;
            speaker_update();
            break;
        default: break;
    }
}

uint64_t pc_now() { return timer.handler_depth ? timer.handler_time : pc_host()->now(); }

uint16_t pc_timer0_count() { return timer.channel0.count; }

int pc_speaker_events(const PcSpeakerEvent** events) {
    if (events) *events = timer.speaker_events.data();
    return static_cast<int>(timer.speaker_events.size());
}

void pc_idle() {
    bool waiting_for_input = pc_take_input_poll();
    PcHost* host = pc_host();
    uint64_t deadline = timer.next_irq;
    // A stopped channel 0 still lets the program idle for a standard tick.
    if (deadline == never) deadline = host->now() + 65536;
    host->wait(deadline, waiting_for_input);
    deliver_due(host->now());
}
