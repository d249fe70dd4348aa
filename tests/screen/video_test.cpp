// Screen access: the adapter kinds, the cell operations and their retrace
// timing, the cursor, clearing the screen and the bell.
#include <cstring>

#include "platform/bios.h"
#include "platform/pc/pc_probes.h"
#include "screen_fixture.h"
#include "tests/support/cases.h"

namespace {

using Video = ScreenTest;

TEST_F(Video, AdapterKindsAndTheirVideoMemory) {
    struct Case {
        PcAdapter adapter;
        uint8_t kind;
        int is_color;
        uint16_t segment, other;
    } cases[] = {
        {PcAdapter::monochrome, 7, 0, 0xB000, 0xB800},
        {PcAdapter::cga, 3, -1, 0xB800, 0xB000},
        {PcAdapter::ega, 0xFF, -1, 0xB800, 0xB000},
    };
    for_each_case(
        cases, [](const auto& c) { return "kind " + std::to_string(c.kind); },
        [&](const auto& c) {
            // Each case needs a new machine, because the adapter is read from the configuration
            // when the machine is built.
            start(c.adapter);
            // The kind reads 0 until something asks for the adapter. The scr_is_color call below
            // triggers the detection, so these three checks depend on their order.
            EXPECT_EQ(scr_adapter_kind(), 0);
            EXPECT_EQ(scr_is_color(), c.is_color);
            EXPECT_EQ(scr_adapter_kind(), c.kind);
            // The other segment is zeroed first, so the zero found at its byte 3998 later shows
            // that the write did not go there too.
            std::memset(pc_video_memory(c.other), 0, 4000);
            // The last cell is at 24 * 160 + 79 * 2 = 3998, with the character 0x41 in the low
            // byte and the attribute 0x1F after it.
            scr_put_cell(scr_at(24, 79), 0x1F41);
            const uint8_t* memory = pc_video_memory(c.segment);
            EXPECT_EQ(memory[3998], 0x41);
            EXPECT_EQ(memory[3999], 0x1F);
            EXPECT_EQ(pc_video_memory(c.other)[3998], 0);
            EXPECT_EQ(scr_get_cell(scr_at(24, 79)), 0x1F41);
        });
}

TEST_F(Video, DetectionRunsOnce) {
    start(PcAdapter::cga);
    // The counter is cleared after the start, so the one query expected below comes from the first
    // of these calls that needs the adapter, and the others reuse its answer.
    pc_clear_stats();
    cursor_hide();
    cursor_show();
    scr_is_color();
    scr_fill(1, 1, 2, 2, 7);
    EXPECT_EQ(pc_stats().video_mode_queries, 1u);
}

// Which transfers wait for a retrace, and how many waits each makes.
TEST_F(Video, RetraceWaitsByAdapter) {
    uint8_t buffer[40] = {};
    struct Op {
        const char* name;
        // The waits expected on the CGA. Where an operation waits, it does so once per cell, so
        // three attributes make 3; get_cell and put_cells are expected to make none.
        uint64_t cga_waits;
        // Lambdas without captures convert to this plain function pointer, which is why the shared
        // buffer is passed in as an argument.
        void (*run)(uint8_t*);
    } ops[] = {
        {"get_cell", 0, [](uint8_t*) { scr_get_cell(scr_at(3, 3)); }},
        {"put_cells", 0, [](uint8_t* b) { scr_put_cells(scr_at(3, 3), 7, b); }},
        {"put_cell", 1, [](uint8_t*) { scr_put_cell(scr_at(3, 3), 0x0741); }},
        {"put_attrs", 3, [](uint8_t*) { scr_put_attrs(scr_at(3, 3), 3, 0x70); }},
        {"put_text", 4, [](uint8_t*) { scr_put_text(scr_at(3, 3), 4, 0x07, "ABCD"); }},
        {"read_cells", 5, [](uint8_t* b) { scr_read_cells(scr_at(3, 3), 5, b); }},
        {"move_cells", 6, [](uint8_t*) { scr_move_cells(scr_at(4, 0), scr_at(3, 0), 6, false); }},
        {"move_cells back", 6, [](uint8_t*) { scr_move_cells(scr_at(4, 9), scr_at(3, 9), 6, true); }},
        {"count 0", 0,
         [](uint8_t* b) {
             scr_read_cells(scr_at(3, 3), 0, b);
             scr_put_attrs(scr_at(3, 3), 0, 1);
         }},
    };
    for (PcAdapter adapter : {PcAdapter::cga, PcAdapter::ega, PcAdapter::monochrome}) {
        start(adapter);
        // Detecting here keeps the adapter query out of the first operation's measurement.
        scr_detect();
        auto label = [&](const auto& op) {
            return std::string(op.name) + " on adapter " + std::to_string(static_cast<int>(adapter));
        };
        for_each_case(ops, label, [&](const auto& op) {
            pc_clear_stats();
            op.run(buffer);
            // The EGA and the monochrome adapter must make no waits at all, whatever the table
            // says for the CGA.
            uint64_t want = adapter == PcAdapter::cga ? op.cga_waits : 0;
            EXPECT_EQ(pc_stats().retrace_waits, want);
            // Interrupts have to be on again after each operation, including the one that
            // transfers no cells.
            EXPECT_TRUE(pc_interrupts_enabled());
        });
    }
}

TEST_F(Video, CellOperationsRunOnAcrossRows) {
    for (PcAdapter adapter : {PcAdapter::ega, PcAdapter::cga}) {
        start(adapter);
        scr_detect();
        fill_background();
        EXPECT_EQ(scr_cell_offset(scr_at(0, 0)), 0);
        EXPECT_EQ(scr_cell_offset(scr_at(24, 79)), 3998);
        // Two rows of 160 bytes and five cells of two bytes make 330.
        EXPECT_EQ(scr_cell_offset(scr_at(2, 5)), 330);

        const char* text = "WXYZ";
        // Four characters from column 78 put W and X at the end of row 0, and Y and Z at the start
        // of row 1. The result points past the text consumed.
        EXPECT_EQ(scr_put_text(scr_at(0, 78), 4, 0x1E, text), text + 4);
        EXPECT_EQ(cell(0, 79), 0x1E58);
        EXPECT_EQ(cell(1, 0), 0x1E59);
        EXPECT_EQ(cell(1, 1), 0x1E5A);
        EXPECT_EQ(cell(1, 2), background_token(1, 2));

        // Three cells from (2,79) are (2,79), (3,0) and (3,1). Only their high bytes change, so
        // the low byte of each token must survive, and the cells on either side must stay whole.
        scr_put_attrs(scr_at(2, 79), 3, 0x70);
        EXPECT_EQ(cell(2, 79), (background_token(2, 79) & 0xFF) | 0x7000);
        EXPECT_EQ(cell(3, 1), (background_token(3, 1) & 0xFF) | 0x7000);
        EXPECT_EQ(cell(3, 2), background_token(3, 2));
        EXPECT_EQ(cell(2, 78), background_token(2, 78));

        uint8_t buffer[8];
        // Three cells fill six of the eight bytes, so bytes 4 and 5 hold the third cell, (5,1).
        uint8_t* after = scr_read_cells(scr_at(4, 79), 3, buffer);
        EXPECT_EQ(after, buffer + 6);
        EXPECT_EQ(buffer[0] | buffer[1] << 8, background_token(4, 79));
        EXPECT_EQ(buffer[4] | buffer[5] << 8, background_token(5, 1));

        const uint8_t* src = buffer;
        // This writes back the cells just read, so the third of them, the token of (5,1), arrives
        // at (10,2).
        EXPECT_EQ(scr_put_cells(scr_at(10, 0), 3, src), src + 6);
        EXPECT_EQ(cell(10, 2), background_token(5, 1));
        EXPECT_EQ(scr_put_cell(scr_at(11, 11), 0x4F21), 0x4F21);
        EXPECT_EQ(cell(11, 11), 0x4F21);
    }
}

TEST_F(Video, MovesForwardAndBackward) {
    fill_background();
    // Backward: the positions name the runs' last cells; an overlapping move
    // to the right reads every cell before it is overwritten.
    scr_move_cells(scr_at(6, 9), scr_at(6, 7), 8, true);
    // Eight cells ending at column 9 are columns 2 to 9, filled from columns 0 to 7. Column 1 lies
    // just outside the destination and keeps its token.
    for (int c = 2; c <= 9; c++) EXPECT_EQ(cell(6, c), background_token(6, c - 2)) << c;
    EXPECT_EQ(cell(6, 1), background_token(6, 1));
    // Forward to the right over itself spreads the first cell.
    scr_move_cells(scr_at(7, 1), scr_at(7, 0), 5, false);
    // Column 0 is copied to 1, then 1 to 2, and so on, so each step reads what the last one wrote.
    // Five copies leave columns 0 to 5 alike.
    for (int c = 0; c <= 5; c++) EXPECT_EQ(cell(7, c), background_token(7, 0)) << c;
    EXPECT_EQ(cell(7, 6), background_token(7, 6));
    // Forward to the left.
    scr_move_cells(scr_at(8, 0), scr_at(8, 3), 4, false);
    // Column 3 is both the first source and the last destination, so it is read before it is
    // overwritten.
    for (int c = 0; c < 4; c++) EXPECT_EQ(cell(8, c), background_token(8, c + 3)) << c;
    // Count 0 changes nothing.
    std::vector<uint16_t> before = screen_copy();
    scr_move_cells(scr_at(9, 1), scr_at(9, 0), 0, false);
    // The source is null, so this also requires that a count of 0 reads nothing from it.
    scr_put_cells(scr_at(9, 0), 0, nullptr);
    scr_put_text(scr_at(9, 0), 0, 7, "");
    EXPECT_EQ(screen_copy(), before);
}

TEST_F(Video, RunsPastTheLastCellStopThere) {
    fill_background();
    uint8_t cells[20];
    for (int i = 0; i < 20; i++) cells[i] = 0x55;
    // Only two of the ten cells fit, at columns 78 and 79.
    scr_put_cells(scr_at(24, 78), 10, cells);
    EXPECT_EQ(cell(24, 79), 0x5555);
    scr_put_attrs(scr_at(24, 79), 10, 0x11);
    scr_move_cells(scr_at(24, 75), scr_at(24, 70), 10, false);
    // Five of the ten cells fit: columns 75 to 79 take the tokens of columns 70 to 74, which the
    // two calls above left alone.
    EXPECT_EQ(cell(24, 79), background_token(24, 74));
    // Reading a position past the last row gives 0.
    EXPECT_EQ(scr_get_cell(scr_at(30, 0)), 0);
}

TEST_F(Video, CursorShapes) {
    struct Case {
        PcAdapter adapter;
        // The BIOS shape has the first scan line in the high byte and the last in the low byte;
        // 0x20 in the high byte hides the cursor.
        uint16_t normal;
    } cases[] = {
        {PcAdapter::monochrome, 0x0C0D},
        {PcAdapter::cga, 0x0607},
        {PcAdapter::ega, 0x0607},
    };
    for_each_case(
        cases, [](const auto& c) { return "adapter " + std::to_string(static_cast<int>(c.adapter)); },
        [&](const auto& c) {
            start(c.adapter);
            cursor_show();
            EXPECT_EQ(bios_cursor_shape(), c.normal);
            cursor_hide();
            EXPECT_EQ(bios_cursor_shape() >> 8, 0x20);
            // Block saves the shape it finds; restore puts it back and hides it.
            cursor_show();
            cursor_block();
            EXPECT_EQ(bios_cursor_shape(), 0x000D);
            cursor_restore();
            // For 0x0607 this is 0x2007: the low byte comes from the saved shape, not from the
            // block's 0x0D. The monochrome shape ends in 0x0D as well, so only the other two cases
            // tell these apart.
            EXPECT_EQ(bios_cursor_shape(), 0x2000 | (c.normal & 0xFF));
            cursor_show();
            EXPECT_EQ(bios_cursor_shape(), c.normal);
        });
}

TEST_F(Video, CursorPlaceClearAndBell) {
    cursor_goto(1, 1);
    EXPECT_EQ(bios_cursor_row(), 0);
    EXPECT_EQ(bios_cursor_column(), 0);
    cursor_goto(80, 25);
    EXPECT_EQ(bios_cursor_row(), 24);
    EXPECT_EQ(bios_cursor_column(), 79);
    // cursor_goto takes the column first and counts from 1, while the BIOS counts from 0. The
    // unequal pair would expose swapped arguments.
    cursor_goto(12, 3);
    EXPECT_EQ(bios_cursor_row(), 2);
    EXPECT_EQ(bios_cursor_column(), 11);

    fill_background();
    // The cursor is moved away from the corner first, so finding it at (0,0) afterwards shows that
    // scr_clear took it there.
    cursor_goto(40, 12);
    scr_clear();
    for (int row = 0; row < 25; row++)
        for (int column = 0; column < 80; column++)
            ASSERT_EQ(cell(row, column), 0x0720) << row << "," << column;
    EXPECT_EQ(bios_cursor_row(), 0);
    EXPECT_EQ(bios_cursor_column(), 0);

    EXPECT_EQ(sim->bells(), 0);
    snd_bell();
    EXPECT_EQ(sim->bells(), 1);
    EXPECT_EQ(bios_cursor_column(), 0) << "the bell moves no cursor";
}

}   // namespace
