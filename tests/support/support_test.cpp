// The test-support layer itself: a table loop that visits every case and
// names the one that failed, and a scratch directory that leaves nothing.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/cases.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/window_record.h"

namespace {

// Raises failures on purpose inside small functions and catches them with EXPECT_NONFATAL_FAILURE,
// which demands exactly one failure whose message holds the given text. The directory test
// compares the state before, during and after a ScratchDir's life. The record test reads a built
// header back through its named offsets.
struct Named {
    const char* name;
    int value;
};
const Named named[] = {{"first", 1}, {"second", 2}, {"third", 3}};

// Runs the table with one case failing; the failure must carry its label.
void run_failing_second(int& visits) {
    for_each_case(named, [&](const Named& c) {
        ++visits;
        EXPECT_NE(c.value, 2);
    });
}

TEST(CaseTable, VisitsEveryCaseAndNamesTheFailingOne) {
    int visits = 0;
    EXPECT_NONFATAL_FAILURE(run_failing_second(visits), "second");
    // Three visits show that the failure of the second case did not end the loop.
    EXPECT_EQ(visits, 3);
}

struct Unnamed {
    int value;
};

void run_unnamed(bool by_label) {
    const Unnamed cases[] = {{10}, {20}, {30}};
    if (by_label)
        for_each_case(
            cases, [](const Unnamed& c) { return "value " + std::to_string(c.value); },
            [](const Unnamed& c) { EXPECT_NE(c.value, 30); });
    else
        for_each_case(cases, [](const Unnamed& c) { EXPECT_NE(c.value, 30); });
}

TEST(CaseTable, UnnamedCasesGoByLabelOrPlace) {
    EXPECT_NONFATAL_FAILURE(run_unnamed(true), "value 30");
    // Places count from 0, so the value 30 in third place is "case 2".
    EXPECT_NONFATAL_FAILURE(run_unnamed(false), "case 2");
}

TEST(ScratchDir, IsTheCurrentDirectoryAndGoesWithAllItHolds) {
    std::string before = std::filesystem::current_path().string(), path;
    {
        ScratchDir dir;
        path = dir.path();
        EXPECT_EQ(std::filesystem::current_path().string(), path);
        std::filesystem::create_directory("locked");
        std::ofstream("locked/file") << "x";
        chmod("locked/file", 0444);
        // Without write permission on the directory, an ordinary user cannot delete the file in
        // it; the destructor has to add the owner's permissions before it removes the tree.
        chmod("locked", 0555);
    }
    EXPECT_EQ(std::filesystem::current_path().string(), before);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WindowRecord, HeaderBytesByTheirNames) {
    Bytes record = make_record(2, 3, 4, 5, 'A');
    ASSERT_GE(record.size(), static_cast<size_t>(record_header_size));
    EXPECT_EQ(record[rec_kind], record_kind);
    // The stored length covers the data alone, so the header is taken off the record's size.
    EXPECT_EQ(record_data_length(record.data()), static_cast<int>(record.size()) - record_header_size);
    EXPECT_EQ(record[rec_column], 2);
    EXPECT_EQ(record[rec_row], 3);
    EXPECT_EQ(record[rec_width], 4);
    EXPECT_EQ(record[rec_height], 5);
    EXPECT_TRUE(record_is_valid(record.data(), static_cast<int>(record.size()), true));
}

}
