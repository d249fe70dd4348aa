// The standard devices behind handles 0 to 2 and the standard output
// stream: the DOS console of the emulated PC.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/dos_crt.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/pc/pc_probes.h"
#include "platform/sim/sim.h"

namespace {

TEST(DosDevices, StandardOutputWritesLineEndsAsCrLf) {
    Sim sim;
    DosFile* out = dos_stdout();
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(1, dos_fileno(out));
    EXPECT_EQ(0, dos_fputs("\nWindow library cannot be found.\n", out));
    EXPECT_EQ('\n', dos_fputc('\n', out));
    EXPECT_EQ(0, dos_ferror(out));
    // Nothing waits in a buffer: the console has it at once.
    EXPECT_STREQ("\r\nWindow library cannot be found.\r\n\r\n", pc_console_transcript());
    EXPECT_EQ("Window library cannot be found.", sim.row_text(1).substr(0, 31));

    // The handle itself passes bytes unchanged.
    uint16_t done = 0;
    EXPECT_EQ(0, dos_write(1, "a\nb", 3, &done));
    EXPECT_EQ(3, done);
    EXPECT_STREQ("\r\nWindow library cannot be found.\r\n\r\na\nb", pc_console_transcript());
}

TEST(DosDevices, ConsoleInputReadsAnEchoedLine) {
    Sim sim;
    sim.type("ab").key(key::backspace).type("c").key(key::f1).key(key::enter);
    char buffer[8] = {};
    uint16_t done = 0;
    EXPECT_EQ(0, dos_read(0, buffer, 2, &done));
    EXPECT_EQ(2, done);
    EXPECT_EQ(0, std::memcmp(buffer, "ac", 2));
    EXPECT_EQ(0, dos_read(0, buffer, sizeof buffer, &done));   // the rest of the line
    EXPECT_EQ(2, done);
    EXPECT_EQ(0, std::memcmp(buffer, "\r\n", 2));
    EXPECT_STREQ("ab\b \bc\r\n", pc_console_transcript());
}

}   // namespace
