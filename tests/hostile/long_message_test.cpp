// An error text longer than the error window runs on past its edge and on
// to the next row; once the window has closed, the screen is again what the
// open windows make it, there too.
#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "tests/support/app_run.h"
#include "tests/support/cases.h"

namespace {

bool screen_blank(const Sim& sim) {
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            if (sim.ch(row, column) != ' ' || sim.attr(row, column) != 0x07) return false;
    return true;
}

TEST(LongMessages, NothingOfTheTextStaysOnceTheWindowHasClosed) {
    struct Case {
        const char* what;
        std::string typed;
    };
    const Case cases[] = {
        // With ".INT" and "Nonexistent filename: " 79 characters: one cell
        // past the window's right edge.
        {"one cell past the window", std::string(53, 'e')},
        {"on to the next row", std::string(60, 'f')},
    };
    for_each_case(cases, [&](const Case& c) {
        AppRun app;
        Sim& sim = app.sim;
        std::string in_prompt, shown;
        sim.key(key::enter).type(c.typed).key(key::enter);
        sim.after(1.0).check([&] { shown = sim.screen(); });
        sim.after(1.0).key(key::enter);   // closes the error window
        sim.after(1.0).check([&] { in_prompt = sim.screen(); });
        sim.after(1.0).keys({key::escape, key::escape});
        int status = app.run_reporting_stuck();
        EXPECT_EQ(status, 0);
        EXPECT_NE(shown.find("Nonexistent filename: "), std::string::npos) << "\n" << shown;
        EXPECT_EQ(in_prompt.find("Nonexistent filename: "), std::string::npos) << "\n" << in_prompt;
        EXPECT_TRUE(screen_blank(sim)) << "\n" << sim.dump();
    });
}

}   // namespace
