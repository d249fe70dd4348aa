// Forms on the simulator for the field editor's tests: fields in guarded
// buffers, a check function and a pick function that record their calls.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mxwin.h"
#include "platform/bios.h"
#include "platform/keys.h"
#include "platform/sim/sim.h"
#include "winlib/field/field_state.h"

namespace field_test {

// What the check and pick functions saw and how they answer.
struct Probe {
    int check_calls = 0;
    int refusals = 0;                   // the check function answers 0 this many times first
    std::vector<std::string> checked;   // the working text at each check
    std::vector<uint16_t> keys_at_check;
    int pick_calls = 0;
    int pick_field = -1;
    std::string pick_text;          // written over the start of the text by the pick function
    std::vector<uint16_t> shapes;   // the cursor shape at each pick
    void (*on_check)(char* text, int field) = nullptr;
    void (*on_pick)(char* text, int field) = nullptr;
};
inline Probe probe;

inline uint16_t probe_check(char* text, int field) {
    ++probe.check_calls;
    probe.checked.emplace_back(text, fld_state.fields[field].length);
    probe.keys_at_check.push_back(fld_last_key());
    if (probe.on_check) probe.on_check(text, field);
    if (probe.refusals > 0) {
        --probe.refusals;
        return 0;
    }
    return 0xFFFF;
}

inline int probe_pick(char* text, int field) {
    ++probe.pick_calls;
    probe.pick_field = field;
    probe.shapes.push_back(bios_cursor_shape());
    std::memcpy(text, probe.pick_text.data(), probe.pick_text.size());
    if (probe.on_pick) probe.on_pick(text, field);
    return 0;
}

constexpr int guard = 16;
constexpr char guard_byte = static_cast<char>(0xA5);

// A buffer with guard bytes on both sides that nothing may touch.
struct Guarded {
    std::vector<char> bytes;
    explicit Guarded(const std::string& text) : bytes(text.size() + 1 + 2 * guard, guard_byte) {
        std::memcpy(bytes.data() + guard, text.c_str(), text.size() + 1);
    }
    char* buffer() { return bytes.data() + guard; }
    size_t length() const { return bytes.size() - 1 - 2 * guard; }
    std::string text() const { return std::string(bytes.data() + guard, length()); }
    bool intact() const {
        for (int i = 0; i < guard; ++i)
            if (bytes[i] != guard_byte || bytes[bytes.size() - 1 - i] != guard_byte) return false;
        return bytes[guard + length()] == 0;
    }
};

struct FieldDef {
    std::string text;
    const char* templ = nullptr;
    bool check = false;
    bool pick = false;
    int width = 0;   // 0: as long as the text
};

// Fields go one to a row from column 3, row 2 (1-based), attribute 07h.
struct Form {
    std::vector<std::unique_ptr<Guarded>> buffers;

    void define(const std::vector<FieldDef>& fields) {
        for (const FieldDef& s : fields) {
            buffers.push_back(std::make_unique<Guarded>(s.text));
            int row = 2 + static_cast<int>(buffers.size()) - 1;
            fld_define(3, row, buffers.back()->buffer(), s.width ? s.width : static_cast<int>(s.text.size()),
                       0x07, s.templ, s.pick ? probe_pick : nullptr, s.check ? probe_check : nullptr);
        }
    }
    std::vector<std::string> buffer_texts() const {
        std::vector<std::string> texts;
        for (const auto& b : buffers) texts.push_back(b->text());
        return texts;
    }
    bool intact() const {
        for (const auto& b : buffers)
            if (!b->intact()) return false;
        return true;
    }
};

inline std::vector<std::string> working_texts() {
    std::vector<std::string> texts;
    for (int i = 0; i < fld_state.count; ++i)
        texts.emplace_back(fld_state.fields[i].text, fld_state.fields[i].length);
    return texts;
}

inline std::string join(const std::vector<std::string>& texts) {
    std::string s;
    for (const auto& t : texts) s += "[" + t + "]";
    return s;
}

// Each test starts with a fresh machine and runtime, and leaves no form behind.
class FieldTest : public ::testing::Test {
protected:
    std::unique_ptr<Sim> sim;
    void SetUp() override { fresh(); }
    void TearDown() override { runtime_reset(); }
    void fresh(const PcConfig& config = {}) {
        sim.reset();
        sim = std::make_unique<Sim>(config);
        runtime_reset();
        probe = Probe{};
    }
    // The text the screen shows at 1-based column and row.
    std::string shown(int column, int row, int count) const {
        std::string s;
        for (int i = 0; i < count; ++i) s += static_cast<char>(sim->ch(row - 1, column - 1 + i));
        return s;
    }
};

}   // namespace field_test
