// The display effects against the independently computed vectors: every
// cell written, in order, step by step between the pauses.
#include <string>

#include "json_value.h"
#include "screen_fixture.h"

namespace {

// Parsed on the first call and kept in a function static, so the parameterised cases and the
// placement test share one copy and the references they take into it stay valid. If the file can't
// be read or parsed, json_read_file throws, and the next call tries again.
const JsonValue& vectors() {
    static const JsonValue v = json_read_file(MX_SOURCE_DIR "/tests/screen/data/effects.json");
    return v;
}

// Each entry of the list is an array of five numbers: row, column, kind, a, b. Kind 0 stands for
// the image cell (a, b), any other kind for the background cell (a, b), so a write that moves
// covered screen cells is told apart from one that draws the image.
std::vector<Recorded> expected_writes(const JsonValue& list) {
    std::vector<Recorded> out;
    for (const auto& w : list.items) {
        int a = w[3].as_int(), b = w[4].as_int();
        out.push_back(
            {w[0].as_int(), w[1].as_int(), w[2].as_int() == 0 ? image_token(a, b) : background_token(a, b)});
    }
    return out;
}

// The parameter is an index into the "cases" array, not an effect number; one test instance runs
// the effects listed for its case.
struct EffectVectors : ScreenTest, ::testing::WithParamInterface<int> {};

TEST_P(EffectVectors, WritesAndPausesMatchEveryEffect) {
    const JsonValue& all = vectors()["cases"];
    // The count must agree with the Range at the bottom, which gives indexes 0 to 11; a file with
    // more cases would otherwise leave some untested.
    ASSERT_EQ(all.size(), 12u);
    const JsonValue& c = all[static_cast<size_t>(GetParam())];
    int W = c["W"].as_int(), H = c["H"].as_int(), L = c["L"].as_int(), T = c["T"].as_int();
    // The members are a std::map with text keys, so effects run in text order, "10" before "2".
    for (const auto& [key, e] : c["effects"].members) {
        int effect = std::stoi(key);
        SCOPED_TRACE("effect " + key + " on " + std::to_string(W) + "x" + std::to_string(H) + " at " +
                     std::to_string(L) + "," + std::to_string(T));
        Recording r = run_effect(effect, L, T, W, H);
        EXPECT_EQ(r.pauses(), e["pauses"].as_int());
        // Optional in the data: a missing key reads as a null value, and the second count is then
        // skipped.
        if (!e["table_pauses"].is_null()) {
            EXPECT_EQ(r.pauses(), e["table_pauses"].as_int());
        }
        EXPECT_EQ(r.writes(), e["writes"].as_int());
        const JsonValue& steps = e["steps"];
        // A wrong pause count above doesn't stop the test, so both lengths bound the loop.
        for (size_t i = 0; i < steps.size() && i < r.steps.size(); i++) {
            std::vector<Recorded> want = expected_writes(steps[i]);
            EXPECT_EQ(r.steps[i], want)
                << "step " << i << "\n got: " << spell(r.steps[i]) << "\nwant: " << spell(want);
        }
        std::vector<Recorded> want = expected_writes(e["final"]);
        EXPECT_EQ(r.tail, want) << "after the last pause\n got: " << spell(r.tail)
                                << "\nwant: " << spell(want);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EffectVectors, ::testing::Range(0, 12));

using EffectPlacement = ScreenTest;

TEST_F(EffectPlacement, PlaceAndFitMatchTheVectors) {
    for (const auto& p : vectors()["win_show_place"].items) {
        int column = p["column"].as_int(), row = p["row"].as_int();
        int W = p["W"].as_int(), H = p["H"].as_int();
        SCOPED_TRACE("column " + std::to_string(column) + " row " + std::to_string(row) + " stored " +
                     std::to_string(p["stored_col"].as_int()) + "," +
                     std::to_string(p["stored_row"].as_int()) + " size " + std::to_string(W) + "x" +
                     std::to_string(H));
        fill_background();
        store_image(3, p["stored_col"].as_int(), p["stored_row"].as_int(), W, H);
        // Taken after the store, so the comparison covers just what win_show does.
        std::vector<uint16_t> before = screen_copy();
        int result = win_show(column, row, 3, 0, 0);
        EXPECT_EQ(result, p["result"].as_int());
        if (result != 0) {
            EXPECT_EQ(screen_copy(), before) << "a window that does not fit draws nothing";
            continue;
        }
        // L and T are read once the window is known to fit; they give the 0-based screen place
        // expected for image cell (0, 0).
        int L = p["L"].as_int(), T = p["T"].as_int();
        for (int r = 0; r < H; r++)
            for (int c = 0; c < W; c++) ASSERT_EQ(cell(T + r, L + c), image_token(r, c)) << r << "," << c;
    }
}

}   // namespace
