// The field editor driven by any stream of keys and mouse actions over a
// few forms, or over a form the input itself gives.
//
// Input: a form byte, two start arguments, a mouse byte; for a form read
// from the input its fields (count, then for each: length, width, column,
// row, the template's length and characters); then the key stream (see
// add_keys).
// The stream ends with Escape, and fld_read runs again while keys remain.
//
// Nothing may be written outside the fields' buffers and working copies
// (the sanitizer sees the heap), nor on the screen outside the fields'
// cells; a field is current when the input ends; after the last Escape
// the editor returns.
// Key streams grow long quickly.
#define MX_FUZZ_OPTIONS "-len_control=5"

#include <memory>

#include "fuzz/fuzz_support.h"
#include "mxwin.h"
#include "platform/keys.h"
#include "platform/sim/sim.h"
#include "winlib/field/field_state.h"

namespace {

constexpr size_t max_steps = 3000;

struct FieldShape {
    std::string text;
    std::string templ;
    bool has_template;
    int width, column, row;
    bool check, pick;
};

// The forms the program and the editor's own cases use.
const std::vector<std::vector<FieldShape>> fixed_forms = {
    {{"SONG.INT" + std::string(58, ' '), std::string(39, 'X'), true, 40, 6, 8, true, true}},
    {{"  5.  ", "###.##", true, 6, 3, 2, true, false},
     {"-42  ", "#####", true, 5, 3, 3, false, false},
     {"0.05", "#.##", true, 4, 3, 4, true, false},
     {"   ", "###", true, 3, 3, 5, false, false}},
    {{"12/34", "99/99", true, 5, 3, 2, false, false},
     {"   ", "YYY", true, 3, 3, 3, true, false},
     {"ONE TWO THREE", "", false, 13, 3, 4, false, true},
     {"AB", "aAnN", true, 2, 3, 5, true, false}},
    {{std::string(300, 'w'), "x!X9#aAnNY-/", true, 20, 70, 24, true, true},
     {"(   )    -    ", "(999) 9999-9999", true, 14, 1, 25, false, false}},
};

// The check refuses a text that begins with 'Q' and upper-cases the field,
// as the file-name prompt's does, within the field's length; it also tries
// what the editor must refuse while it runs.
uint16_t check_text(char* text, int field) {
    int length = fld_state.fields[field].length;
    for (int i = 0; i < length; ++i)
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 32);
    static char again[] = "AGAIN";
    int before = fld_state.count;
    fld_define(1, 1, again, 5, 0x70, nullptr, nullptr, nullptr);
    fld_read(0, 0);
    if (fld_state.count != before) fuzz::fail("a check function defined a field while the editor ran");
    return text[0] == 'Q' ? 0 : 0xFFFF;
}

// The pick function copies a name with its zero byte over the field's
// start, as the file-name prompt's does with the pick list's answer.
int pick_name(char* text, int field) {
    static const char name[] = "PICKED.ASC";
    int length = fld_state.fields[field].length;
    int n = length < static_cast<int>(sizeof name) ? length : static_cast<int>(sizeof name);
    std::memcpy(text, name, static_cast<size_t>(n));
    return 0;
}

std::vector<FieldShape> form_from_input(fuzz::Reader& in) {
    std::vector<FieldShape> form;
    int count = 1 + in.byte() % 6;
    for (int i = 0; i < count; ++i) {
        FieldShape f;
        int length = 1 + in.byte() % 90;
        f.width = in.byte() % 100;
        f.column = in.byte() % 90;
        f.row = in.byte() % 28;
        uint8_t flags = in.byte();
        f.check = flags & 1;
        f.pick = flags & 2;
        f.has_template = flags & 4;
        int templ_length = in.byte() % 100;
        for (int k = 0; k < templ_length && !in.done(); ++k) {
            char c = static_cast<char>(in.byte());
            f.templ += c ? c : 'X';
        }
        for (int k = 0; k < length; ++k) f.text += static_cast<char>(' ' + (k * 7 + i) % 60);
        form.push_back(f);
    }
    return form;
}

// Key codes the editor has operations for, and others it must refuse.
const uint16_t extended_keys[] = {
    key::f1,
    key::f2,
    key::f10,
    key::home,
    key::up,
    key::page_up,
    key::left,
    key::right,
    key::end,
    key::down,
    key::page_down,
    key::insert,
    key::del,
    key::ctrl_left,
    key::ctrl_right,
    key::ctrl_end,
    key::ctrl_page_down,
    key::ctrl_home,
    key::alt('x'),
    0x4A00,
    0x4C00,
    0x4E00,
    0x4500,
    key::tab,
    key::backspace,
    key::ctrl_enter,
    key::enter,
    key::escape,
    0x0000,
    0xFFFF,
};
constexpr int extended_count = sizeof extended_keys / sizeof extended_keys[0];
constexpr int mouse_actions = 12;

// 20h..7Eh typed; 01h..1Fh control characters (Escape among them); 00h
// a raw key code from the next two bytes; 7Fh and above an extended key
// or a mouse action.
void add_keys(Sim& sim, fuzz::Reader& in) {
    size_t steps = 0;
    while (!in.done() && steps++ < max_steps) {
        uint8_t b = in.byte();
        if (b >= 0x01 && b <= 0x7E) {
            sim.key(key::of_char(b));
        } else if (b == 0) {
            sim.key(in.word());
        } else {
            int i = (b - 0x7F) % (extended_count + mouse_actions);
            if (i < extended_count) {
                sim.key(extended_keys[i]);
            } else {
                static const int moves[][2] = {{16, 0}, {-16, 0}, {0, 32}, {0, -32}, {40, 90}, {-3, 1}};
                static const uint16_t buttons[] = {1, 2, 4, 3, 0, 0};
                int m = i - extended_count;
                if (m < 6)
                    sim.mouse_move(moves[m][0], moves[m][1]);
                else
                    sim.mouse_buttons(buttons[m - 6]);
            }
        }
    }
    sim.mouse_buttons(0);
    sim.key(key::escape);
}

struct Field {
    std::unique_ptr<char[]> buffer;
    std::unique_ptr<char[]> templ;
    size_t length;
};

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 8000) return 0;
    fuzz::Reader in{data, size};
    uint8_t form_byte = in.byte();
    int first_field = in.byte(), first_position = in.byte();
    uint8_t mouse = in.byte();

    Sim sim(PcConfig{PcAdapter::ega, (mouse & 1) != 0});
    sim.set_stuck_after(2);
    runtime_reset();
    fuzz::fill_screen_pattern(form_byte);
    std::vector<uint8_t> before = fuzz::screen_cells();
    const uint8_t* video = pc_adapter_memory();
    std::vector<uint8_t> beyond(video + 4000, video + 4096);
    if (mouse & 1) mouse_init();

    size_t which = form_byte % (fixed_forms.size() + 1);
    std::vector<FieldShape> form = which < fixed_forms.size() ? fixed_forms[which] : form_from_input(in);
    std::vector<Field> fields;
    std::vector<bool> allowed(2000, false);
    for (const FieldShape& s : form) {
        Field f{std::make_unique<char[]>(s.text.size() + 1), nullptr, s.text.size()};
        std::memcpy(f.buffer.get(), s.text.c_str(), s.text.size() + 1);
        if (s.has_template) {
            f.templ = std::make_unique<char[]>(s.templ.size() + 1);
            std::memcpy(f.templ.get(), s.templ.c_str(), s.templ.size() + 1);
        }
        int count = fld_state.count;
        fld_define(s.column, s.row, f.buffer.get(), s.width, 0x07, f.templ.get(),
                   s.pick ? pick_name : nullptr, s.check ? check_text : nullptr);
        if (fld_state.count == count + 1) {
            const FldField& d = fld_state.fields[count];
            for (int k = 0; k < d.width; ++k) {
                int cell = d.row * 80 + d.column + k;
                if (cell >= 0 && cell < 2000) allowed[static_cast<size_t>(cell)] = true;
            }
        }
        fields.push_back(std::move(f));
    }

    add_keys(sim, in);
    int reads = 0;
    try {
        do {
            fld_read(reads == 0 ? first_field : reads * 37, reads == 0 ? first_position : 0);
            if (fld_state.count > 0 && fld_state.current >= fld_state.count)
                fuzz::fail("the input ended with no field current");
            if (fld_state.running) fuzz::fail("fld_read returned still running");
        } while (!sim.script_done() && fld_state.count > 0 && ++reads < 1000);
    } catch (const SimStuck& stuck) {
        fuzz::fail("the editor kept waiting after the last Escape", stuck.what());
    }

    for (const Field& f : fields)
        if (f.buffer[f.length] != 0) fuzz::fail("a field's buffer lost its terminating zero");
    std::vector<uint8_t> after = fuzz::screen_cells();
    for (size_t cell = 0; cell < 2000; ++cell)
        if (!allowed[cell] &&
            (after[2 * cell] != before[2 * cell] || after[2 * cell + 1] != before[2 * cell + 1]))
            fuzz::fail("the editor wrote on the screen outside its fields",
                       "cell " + std::to_string(cell) + ": " + fuzz::screen_difference(before, after));
    if (!std::equal(beyond.begin(), beyond.end(), video + 4000))
        fuzz::fail("the editor wrote into video memory past the screen");
    runtime_reset();
    return 0;
}
