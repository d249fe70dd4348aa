// BIOS video services, the adapters and the CRT status port.
#include <gtest/gtest.h>

#include <string>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/hardware.h"
#include "platform/pc/pc_probes.h"
#include "platform/sim/sim.h"
#include "tests/support/cases.h"

namespace {

// Drives the BIOS video calls, the CRT status port and DOS console output on a simulated PC, then
// checks the result in the sim's cells, in video memory and in the counters. The calls take no
// machine argument: they act on the shared machine that a Sim sets up, so a test builds its Sim
// before the first call. Where the adapter matters it comes in through a PcConfig; otherwise the
// default applies, with its text memory at segment 0xB800.
PcConfig adapter(PcAdapter kind) {
    PcConfig config;
    config.adapter = kind;
    return config;
}

void teletype(const char* text) {
    for (const char* c = text; *c; ++c) bios_teletype(static_cast<uint8_t>(*c), 0);
}

// A blank row has no last non-space, so the search gives npos; adding 1 wraps that to 0 and the
// result is an empty string.
std::string trimmed(const Sim& sim, int row) {
    std::string text = sim.row_text(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(BiosVideo, AdaptersAnswerAsTheirKind) {
    struct Case {
        PcAdapter kind;
        uint8_t mode;
        uint8_t bl_after;
        uint16_t segment;
    };
    const Case cases[] = {
        {PcAdapter::monochrome, 7, 0x10, 0xB000},
        {PcAdapter::cga, 3, 0x10, 0xB800},
        {PcAdapter::ega, 3, 0x03, 0xB800},
    };
    for_each_case(
        cases, [](const Case& c) { return "adapter " + std::to_string(static_cast<int>(c.kind)); },
        [&](const Case& c) {
            Sim sim(adapter(c.kind));
            EXPECT_EQ(bios_get_video_mode(), c.mode);
            // BL goes in as 0x10. The monochrome and CGA cases expect it back unchanged, which is
            // how a program tells that no EGA answered.
            EXPECT_EQ(bios_ega_info(0x10), c.bl_after);
            // Holds in all three cases because the counters start from zero with each new Sim.
            EXPECT_EQ(pc_stats().video_mode_queries, 1u);
            // The BIOS writes to the adapter's memory, and the sim shows it.
            bios_teletype('M', 0);
            EXPECT_EQ(pc_video_memory(c.segment)[0], 'M');
            EXPECT_EQ(sim.ch(0, 0), 'M');
            EXPECT_EQ(sim.screen_uses(), 1);
        });
    Sim sim;
    EXPECT_EQ(pc_video_memory(0xA000), nullptr);
}

TEST(BiosVideo, CursorShapeAndPosition) {
    Sim sim;
    // Start and end lines read back packed in one word, start in the high byte: 0x20 and 7 give
    // 0x2007.
    bios_set_cursor_shape(0x20, 7);
    bios_set_cursor_pos(0, 24, 79);
    uint16_t shape;
    uint8_t row, column;
    bios_read_cursor(0, &shape, &row, &column);
    EXPECT_EQ(shape, 0x2007);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(column, 79);
    EXPECT_EQ(bios_cursor_shape(), 0x2007);
}

TEST(BiosVideo, TeletypeLineFeedIsBareAndKeepsAttributes) {
    Sim sim;
    // A line count of 0 blanks the whole window in the given attribute, here the full screen in
    // 0x17.
    bios_scroll_up(0, 0x17, 0, 0, 24, 79);
    bios_set_cursor_pos(0, 3, 5);
    // From row 3, column 5: "ab" ends at column 7, the bare line feed keeps that column, and "cd"
    // starts there on row 4. Carriage return and line feed lead to row 5, column 0, where the
    // backspace makes "f" overwrite "e".
    teletype("ab\ncd\r\ne\bf");
    EXPECT_EQ(trimmed(sim, 3), "     ab");
    EXPECT_EQ(trimmed(sim, 4), "       cd");
    EXPECT_EQ(trimmed(sim, 5), "f");
    // Teletype stores the character alone, so the colour from the scroll above survives.
    EXPECT_EQ(sim.attr(3, 5), 0x17);
    EXPECT_EQ(bios_cursor_row(), 5);
    EXPECT_EQ(bios_cursor_column(), 1);
    EXPECT_EQ(sim.bells(), 0);
    teletype("\a\a");
    EXPECT_EQ(sim.bells(), 2);
    EXPECT_EQ(bios_cursor_column(), 1) << "the bell does not move the cursor";
    bios_set_cursor_pos(0, 4, 0);
    teletype("\b");
    EXPECT_EQ(bios_cursor_column(), 0) << "backspace stops at the left edge";
}

TEST(BiosVideo, TeletypeWrapsAndScrolls) {
    Sim sim;
    bios_set_cursor_pos(0, 0, 0);
    teletype("top");
    bios_set_cursor_pos(0, 23, 78);
    teletype("xyz");   // z wraps to row 24
    EXPECT_EQ(sim.row_text(23).substr(78), "xy");
    EXPECT_EQ(sim.ch(24, 0), 'z');
    // A row takes 160 bytes, 80 cells of character and attribute, so this is the attribute of row
    // 24, column 0. The odd colour shows whether scrolling carries attributes along.
    pc_video_memory(0xB800)[24 * 160 + 1] = 0x4E;
    teletype("\n");   // at the bottom: the screen moves up
    EXPECT_EQ(trimmed(sim, 0), "");
    EXPECT_EQ(sim.row_text(22).substr(78), "xy");
    EXPECT_EQ(sim.ch(23, 0), 'z');
    EXPECT_EQ(sim.attr(23, 0), 0x4E);
    EXPECT_EQ(trimmed(sim, 24), "");
    // The new bottom row does not pick up 0x4E from the cell that moved up.
    EXPECT_EQ(sim.attr(24, 1), 0x07);
    EXPECT_EQ(bios_cursor_row(), 24);
    EXPECT_EQ(bios_cursor_column(), 1);
    bios_set_cursor_pos(0, 24, 79);
    teletype("!");   // the last cell: wraps and scrolls
    // Written at row 24, then carried up one row by the scroll that the wrap set off.
    EXPECT_EQ(sim.ch(23, 79), '!');
    EXPECT_EQ(bios_cursor_row(), 24);
    EXPECT_EQ(bios_cursor_column(), 0);
}

TEST(BiosVideo, ScrollUpAndBlank) {
    Sim sim;
    for (int row = 0; row < 25; ++row) {
        bios_set_cursor_pos(0, static_cast<uint8_t>(row), 0);
        // Row n is filled with the letter 'A' + n, so a letter found later tells which row it came
        // from.
        bios_write_char_attr(0, static_cast<uint8_t>('A' + row), 0x1F, 80);
    }
    // Window rows 5 to 9, columns 10 to 19, both ends included. Up by two, row 5 takes row 7's
    // 'H', row 7 takes row 9's 'J', and rows 8 and 9 become blank in 0x30.
    bios_scroll_up(2, 0x30, 5, 10, 9, 19);
    EXPECT_EQ(sim.ch(5, 10), 'H');
    EXPECT_EQ(sim.ch(7, 19), 'J');
    EXPECT_EQ(sim.ch(7, 20), 'H') << "outside the window";
    EXPECT_EQ(sim.ch(8, 10), ' ');
    EXPECT_EQ(sim.attr(9, 19), 0x30);
    EXPECT_EQ(sim.ch(10, 10), 'K');
    bios_scroll_up(0, 0x07, 0, 0, 24, 79);
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            ASSERT_TRUE(sim.ch(row, column) == ' ' && sim.attr(row, column) == 0x07) << row << ',' << column;
}

TEST(BiosVideo, WriteCharAttrFromTheCursor) {
    Sim sim;
    bios_set_cursor_pos(0, 2, 78);
    // Four cells from column 78: two fit on row 2 and two run on to row 3.
    bios_write_char_attr(0, '#', 0x70, 4);
    EXPECT_EQ(sim.row_text(2).substr(76), "  ##");
    EXPECT_EQ(sim.row_text(3).substr(0, 3), "## ");
    EXPECT_EQ(sim.attr(3, 1), 0x70);
    EXPECT_EQ(bios_cursor_column(), 78) << "the cursor stays";
    bios_set_cursor_pos(0, 24, 79);
    bios_write_char_attr(0, '#', 0x70, 50);   // stops at the end of the screen
    EXPECT_EQ(sim.ch(24, 79), '#');
}

TEST(CrtStatus, OneRetraceWaitCountsOnce) {
    Sim sim(adapter(PcAdapter::cga));
    for (int wait = 0; wait < 5; ++wait) {
        // Waits for bit 0 to drop first, so that the second loop meets a fresh rise and not the
        // tail of one already under way.
        while (pc_in(0x3DA) & 1) {}
        pc_cli();
        while (!(pc_in(0x3DA) & 1)) {}
        pc_sti();
    }
    EXPECT_EQ(pc_stats().retrace_waits, 5u);
    // Reads with interrupts on never count as waits.
    for (int n = 0; n < 10; ++n) pc_in(0x3DA);
    EXPECT_EQ(pc_stats().retrace_waits, 5u);
    // Each of the five waits reads the port at least twice, and ten plain reads follow: 5 * 2 + 10
    // = 20.
    EXPECT_GE(pc_stats().crt_status_reads, 20u);
    pc_clear_stats();
    EXPECT_EQ(pc_stats().crt_status_reads, 0u);
}

TEST(DosConsole, OutputAtTheCursorAndInTheTranscript) {
    Sim sim;
    bios_set_cursor_pos(0, 1, 4);
    // From row 1, column 4, the first line feed leads to row 2, column 4; five letters then end at
    // column 9, which the last line feed keeps.
    for (char c : std::string("\nCan't\n")) dos_console_out(static_cast<uint8_t>(c));
    EXPECT_EQ(sim.row_text(2).substr(4, 5), "Can't");
    EXPECT_EQ(bios_cursor_row(), 3);
    EXPECT_EQ(bios_cursor_column(), 9) << "a line feed is not a line end";
    EXPECT_STREQ(pc_console_transcript(), "\nCan't\n");
}

// A host that takes the console's characters itself.
struct PassingSim : Sim {
    std::string taken;
    // Returning true says the host has taken the character, so nothing is drawn; the transcript
    // still records it.
    bool console_passthrough(uint8_t c) override {
        taken += static_cast<char>(c);
        return true;
    }
};

TEST(DosConsole, PassthroughLeavesTheScreenAlone) {
    PassingSim sim;
    dos_console_out('Z');
    EXPECT_EQ(sim.taken, "Z");
    EXPECT_EQ(sim.ch(0, 0), ' ');
    EXPECT_EQ(sim.screen_uses(), 0);
    EXPECT_STREQ(pc_console_transcript(), "Z");
}

}   // namespace
