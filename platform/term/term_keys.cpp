// Terminal bytes -> BIOS key codes. Both dialects of the function and
// cursor keys are known (ESC O P and ESC [ 11~, ESC [ A and ESC O A,
// ESC [ 1~ and ESC [ H), with xterm's modifier parameter (ESC [ 1;5D is
// Ctrl+Left), rxvt's (ESC [ 8^) and the Linux console's F1-F5 (ESC [ [ A);
// the terminfo entry's own strings are added on top.
#include "platform/term/term_keys.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/term/term_mouse.h"

namespace {
constexpr uint8_t esc = 0x1B;

struct LetterKey {
    uint8_t final;
    uint16_t code;
};
// CSI and SS3 finals of the cursor block (both dialects).
constexpr LetterKey cursor_keys[] = {
    {'A', key::up}, {'B', key::down}, {'C', key::right}, {'D', key::left}, {'H', key::home}, {'F', key::end},
};
// F1-F4 as SS3 P..S, and as CSI only with a modifier (xterm's ESC [ 1;5P):
// a CSI P with no parameter is st's Delete.
constexpr LetterKey pf_keys[] = {
    {'P', key::f1},
    {'Q', key::f2},
    {'R', key::f3},
    {'S', key::f4},
};
// st's editing keys while the keypad is not in application mode (the
// terminal was not switched or was put back): ESC [ P, ESC [ 4 h, ESC [ J.
struct RawKey {
    const char* bytes;
    uint16_t code;
};
constexpr RawKey st_keys[] = {
    {"\x1b[P", key::del},
    {"\x1b[4h", key::insert},
    {"\x1b[J", key::ctrl_end},
};
// SS3 only: the keypad in application mode.
constexpr LetterKey ss3_keys[] = {
    {'M', key::enter},        {'p', key::of_char('0')}, {'q', key::of_char('1')}, {'r', key::of_char('2')},
    {'s', key::of_char('3')}, {'t', key::of_char('4')}, {'v', key::of_char('6')}, {'w', key::of_char('7')},
    {'x', key::of_char('8')}, {'y', key::of_char('9')}, {'j', key::of_char('*')}, {'k', key::of_char('+')},
    {'l', key::of_char('+')}, {'m', key::of_char('-')}, {'n', key::of_char('.')}, {'o', key::of_char('/')},
    {'X', key::of_char('=')},
};
// rxvt's Ctrl+arrows (SS3) and Shift+arrows (CSI).
constexpr LetterKey rxvt_arrows[] = {
    {'a', key::up},
    {'b', key::down},
    {'c', key::right},
    {'d', key::left},
};

struct NumberKey {
    int number;
    uint16_t code;
};
// ESC [ n ~ (VT220 and rxvt numbering; rxvt ends with ^ $ @ for modifiers).
constexpr NumberKey tilde_keys[] = {
    {1, key::home}, {2, key::insert}, {3, key::del}, {4, key::end}, {5, key::page_up}, {6, key::page_down},
    {7, key::home}, {8, key::end},    {11, key::f1}, {12, key::f2}, {13, key::f3},     {14, key::f4},
    {15, key::f5},  {17, key::f6},    {18, key::f7}, {19, key::f8}, {20, key::f9},     {21, key::f10},
};

// The keys whose Ctrl form has a code of its own (the rest keep their code).
struct CtrlKey {
    uint16_t code, ctrl;
};
constexpr CtrlKey ctrl_keys[] = {
    {key::left, key::ctrl_left}, {key::right, key::ctrl_right},     {key::end, key::ctrl_end},
    {key::home, key::ctrl_home}, {key::page_up, key::ctrl_page_up}, {key::page_down, key::ctrl_page_down},
};

template <class Table, class Value>
const auto* find(const Table& table, Value value) {
    for (const auto& row : table)
        if (row.final == value) return &row.code;
    return static_cast<const uint16_t*>(nullptr);
}
const uint16_t* find_number(int number) {
    for (const auto& row : tilde_keys)
        if (row.number == number) return &row.code;
    return nullptr;
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl). The BIOS looks
// at Alt first, then Ctrl, then Shift; F1-F10 have a code for each.
uint16_t with_modifiers(uint16_t code, int parameter) {
    int bits = parameter > 1 ? parameter - 1 : 0;
    bool shift = bits & 1, alt = bits & 2, ctrl = bits & 4;
    uint8_t scan = static_cast<uint8_t>(code >> 8);
    if ((code & 0xFF) == 0 && scan >= 0x3B && scan <= 0x44) {
        int index = scan - 0x3B;
        if (alt) return static_cast<uint16_t>((0x68 + index) << 8);
        if (ctrl) return static_cast<uint16_t>((0x5E + index) << 8);
        if (shift) return static_cast<uint16_t>((0x54 + index) << 8);
        return code;
    }
    if (ctrl && !alt)
        for (const auto& row : ctrl_keys)
            if (row.code == code) return row.ctrl;
    return code;
}

// A byte below 80h typed alone. Enter comes as CR, or LF after nl();
// Backspace as DEL or BS.
uint16_t ascii_key(uint8_t c) {
    if (c == '\r' || c == '\n') return key::enter;
    if (c == 0x7F || c == 0x08) return key::backspace;
    return key::of_char(c);
}

// Alt with a character: letters and the top row have codes, character 0.
int alt_key(uint8_t c) {
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return key::alt(static_cast<char>(c));
    if (c >= '1' && c <= '9') return (0x78 + c - '1') << 8;
    if (c == '0') return 0x8100;
    if (c == '-') return 0x8200;
    if (c == '=') return 0x8300;
    return -1;
}

void emit_key(std::vector<TermEvent>& out, uint16_t code) {
    TermEvent event;
    event.kind = TermEvent::Kind::key;
    event.code = code;
    out.push_back(event);
}
void emit(std::vector<TermEvent>& out, TermEvent::Kind kind) {
    TermEvent event;
    event.kind = kind;
    out.push_back(event);
}
void emit_mouse(std::vector<TermEvent>& out, const TermMouseReport& report) {
    TermEvent event;
    event.kind = TermEvent::Kind::mouse;
    event.column = report.column;
    event.row = report.row;
    event.buttons = report.buttons;
    event.wheel = static_cast<int8_t>(report.wheel);
    out.push_back(event);
}

// Parameters of a CSI: numbers separated by ';' (missing ones are 0).
struct CsiParameters {
    int value[8] = {};
    int count = 0;
};
CsiParameters parse_parameters(const uint8_t* p, size_t n) {
    CsiParameters result;
    if (n == 0) return result;
    result.count = 1;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] == ';' || p[i] == ':') {
            if (result.count < 8) ++result.count;
        } else if (p[i] >= '0' && p[i] <= '9') {
            int& v = result.value[result.count - 1];
            if (v < 100000) v = v * 10 + (p[i] - '0');
        }
    }
    return result;
}
}   // namespace

bool term_under_screen(const char* sty, const char* term, const char* tmux) {
    return (sty && *sty) || (term && std::strncmp(term, "screen", 6) == 0 && !(tmux && *tmux));
}

int term_key_of_unicode(uint32_t unicode) {
    int code = cp437_from_unicode(unicode);
    return code < 0 ? -1 : key::of_char(static_cast<uint8_t>(code));
}

void TermDecoder::add_sequence(std::string_view bytes, uint16_t code) {
    for (auto& entry : sequences_)
        if (entry.first == bytes) {
            entry.second = code;
            return;
        }
    sequences_.emplace_back(std::string(bytes), code);
}

bool TermDecoder::registered(const uint8_t* p, size_t length, std::vector<TermEvent>& out) const {
    std::string_view bytes(reinterpret_cast<const char*>(p), length);
    for (const auto& entry : sequences_)
        if (entry.first == bytes) {
            emit_key(out, entry.second);
            return true;
        }
    return false;
}

void TermDecoder::feed(std::string_view bytes, std::vector<TermEvent>& out) {
    pending_.append(bytes);
    run(false, out);
}

void TermDecoder::timeout(std::vector<TermEvent>& out) { run(true, out); }

void TermDecoder::run(bool final, std::vector<TermEvent>& out) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(pending_.data());
    size_t n = pending_.size(), at = 0;
    while (at < n) {
        size_t first = out.size();
        size_t used = decode_one(p + at, n - at, final, out);
        if (used == 0) break;   // incomplete: wait for the rest (never when final)
        at += used;
        for (size_t i = first; i < out.size(); ++i)
            if (out[i].kind != TermEvent::Kind::mouse && out[i].kind != TermEvent::Kind::focus_in) held_ = 0;
    }
    pending_.erase(0, at);
}

// One key, report or character from the start of p; 0 when p holds only
// the beginning of one and more bytes may come.
size_t TermDecoder::decode_one(const uint8_t* p, size_t n, bool final, std::vector<TermEvent>& out) {
    if (p[0] == esc) return decode_escape(p, n, final, out);
    if (p[0] < 0x80) {
        emit_key(out, ascii_key(p[0]));
        return 1;
    }
    // UTF-8: the character's CP437 code, or the bell for one it lacks.
    size_t length = p[0] >= 0xF0 && p[0] < 0xF8 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC0 ? 2 : 0;
    if (length == 0) {
        emit(out, TermEvent::Kind::refused);
        return 1;
    }
    if (n < length && !final) {
        for (size_t i = 1; i < n; ++i)
            if ((p[i] & 0xC0) != 0x80) {
                emit(out, TermEvent::Kind::refused);
                return i;
            }
        return 0;
    }
    uint32_t unicode = p[0] & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if (i >= n || (p[i] & 0xC0) != 0x80) {
            emit(out, TermEvent::Kind::refused);
            return i;
        }
        unicode = unicode << 6 | (p[i] & 0x3F);
    }
    constexpr uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    int code = unicode < least[length] ? -1 : term_key_of_unicode(unicode);
    if (code < 0)
        emit(out, TermEvent::Kind::refused);
    else
        emit_key(out, static_cast<uint16_t>(code));
    return length;
}

size_t TermDecoder::decode_escape(const uint8_t* p, size_t n, bool final, std::vector<TermEvent>& out) {
    if (n == 1) {
        if (!final) return 0;
        emit_key(out, key::escape);
        return 1;
    }
    if (p[1] == '[') return decode_csi(p, n, final, out);
    if (p[1] == 'O') return decode_ss3(p, n, final, out);
    if (p[1] == '\t') {   // the Linux console's Shift+Tab
        emit_key(out, 0x0F00);
        return 2;
    }
    int alt = alt_by_escape_ ? alt_key(p[1]) : -1;
    if (alt >= 0) {
        emit_key(out, static_cast<uint16_t>(alt));
        return 2;
    }
    // Escape, then whatever followed it on its own.
    emit_key(out, key::escape);
    return 1;
}

size_t TermDecoder::decode_csi(const uint8_t* p, size_t n, bool final, std::vector<TermEvent>& out) {
    if (n == 2) {
        if (!final) return 0;
        emit_key(out, key::escape);   // ESC [ alone: Escape, then '['
        return 1;
    }
    if (p[2] == 'M') {   // X10 mouse: three raw bytes follow
        if (n < 6) return final ? n : 0;
        TermMouseReport report;
        if (term_mouse_x10(p[3], p[4], p[5], held_, report)) emit_mouse(out, report);
        return 6;
    }
    if (p[2] == '[') {   // the Linux console's F1-F5: ESC [ [ A..E
        if (n < 4) return final ? n : 0;
        if (p[3] >= 'A' && p[3] <= 'E') emit_key(out, static_cast<uint16_t>((0x3B + p[3] - 'A') << 8));
        return 4;
    }
    size_t j = 2;
    while (j < n && p[j] >= 0x30 && p[j] <= 0x3F) ++j;
    size_t parameters_end = j;
    while (j < n && p[j] >= 0x20 && p[j] <= 0x2F) ++j;
    if (j == n) return final ? n : 0;
    if (p[j] < 0x40 || p[j] > 0x7E) return j;   // broken off: drop what came
    size_t length = j + 1;
    if (registered(p, length, out)) return length;
    std::string_view bytes(reinterpret_cast<const char*>(p), length);
    for (const RawKey& raw : st_keys)
        if (bytes == raw.bytes) {
            emit_key(out, raw.code);
            return length;
        }

    uint8_t prefix = p[2] >= 0x3C && p[2] <= 0x3F ? p[2] : 0;
    const uint8_t* first = p + 2 + (prefix ? 1 : 0);
    CsiParameters params = parse_parameters(first, static_cast<size_t>(p + parameters_end - first));
    uint8_t final_byte = p[j];
    if (parameters_end != j) return length;   // intermediates: no key has them

    if (prefix == '<') {
        TermMouseReport report;
        if ((final_byte == 'M' || final_byte == 'm') && params.count == 3 &&
            term_mouse_sgr(params.value[0], params.value[1], params.value[2], final_byte == 'm', held_,
                           report))
            emit_mouse(out, report);
        return length;
    }
    if (prefix) return length;   // answers to queries, not keys
    if (params.count == 0 && final_byte == 'I') {
        emit(out, TermEvent::Kind::focus_in);
        return length;
    }
    if (params.count == 0 && final_byte == 'O') {
        emit(out, TermEvent::Kind::focus_out);
        return length;
    }
    if (const uint16_t* code = find(cursor_keys, final_byte)) {
        emit_key(out, with_modifiers(*code, params.count >= 2 ? params.value[1] : 1));
        return length;
    }
    if (const uint16_t* code = find(pf_keys, final_byte)) {
        if (params.count >= 2 && params.value[0] == 1) emit_key(out, with_modifiers(*code, params.value[1]));
        return length;
    }
    if (const uint16_t* code = find(rxvt_arrows, final_byte)) {
        emit_key(out, *code);
        return length;
    }
    if (final_byte == 'Z') {   // Shift+Tab
        emit_key(out, 0x0F00);
        return length;
    }
    if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
        const uint16_t* code = params.count >= 1 ? find_number(params.value[0]) : nullptr;
        if (!code) return length;
        int modifier = final_byte == '^'   ? 5
                       : final_byte == '$' ? 2
                       : final_byte == '@' ? 6
                       : params.count >= 2 ? params.value[1]
                                           : 1;
        emit_key(out, with_modifiers(*code, modifier));
    }
    return length;
}

size_t TermDecoder::decode_ss3(const uint8_t* p, size_t n, bool final, std::vector<TermEvent>& out) {
    if (n == 2) {
        if (!final) return 0;
        emit_key(out, key::alt('o'));   // ESC O alone: Alt+O
        return 2;
    }
    size_t j = 2;
    while (j < n && p[j] >= '0' && p[j] <= '9') ++j;
    if (j == n) return final ? n : 0;
    if (p[j] < 0x40 || p[j] > 0x7E) {
        emit_key(out, key::alt('o'));
        return 2;
    }
    size_t length = j + 1;
    if (registered(p, length, out)) return length;
    int modifier = 0;   // old xterms put the modifier here: ESC O 5 P
    for (size_t i = 2; i < j; ++i)
        if (modifier < 1000) modifier = modifier * 10 + (p[i] - '0');
    if (j == 2) modifier = 1;
    uint8_t final_byte = p[j];
    if (const uint16_t* code = find(cursor_keys, final_byte))
        emit_key(out, with_modifiers(*code, modifier));
    else if (const uint16_t* pf = find(pf_keys, final_byte))
        emit_key(out, with_modifiers(*pf, modifier));
    else if (const uint16_t* f = find(ss3_keys, final_byte))
        emit_key(out, with_modifiers(*f, modifier));
    else if (const uint16_t* arrow = find(rxvt_arrows, final_byte))
        emit_key(out, with_modifiers(*arrow, 5));
    return length;
}
