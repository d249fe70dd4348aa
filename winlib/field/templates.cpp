// Field templates: what may be typed at each position, and the fixed
// characters a template puts into the text.
#include <cstring>

#include "winlib/field/field_state.h"

namespace {

// Interprets field templates: a character listed in pictures limits what may be typed at its
// position, and any other is a literal that belongs to the text itself. fld_set_template comes
// first, because the functions that take a field rely on the templ_length it records.
enum Accepts : uint8_t { digits, number_chars, letters, yes_no, digits_letters, anything };

struct Picture {
    char code;
    Accepts what;
    bool upper;
};

constexpr Picture pictures[] = {
    {'9', digits, false},  {'#', number_chars, false},   {'a', letters, false},       {'A', letters, true},
    {'Y', yes_no, true},   {'n', digits_letters, false}, {'N', digits_letters, true}, {'x', anything, false},
    {'X', anything, true}, {'!', anything, true},
};

const Picture* find_picture(char code) {
    for (const Picture& p : pictures)
        if (p.code == code) return &p;
    return nullptr;
}

// The character is compared as a signed byte, so 80h and above are never
// digits or letters: they pass only where anything is taken.
bool is_digit(int8_t c) { return c >= '0' && c <= '9'; }
bool is_letter(int8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool takes(Accepts what, int8_t c) {
    switch (what) {
        case digits: return is_digit(c);
        case number_chars: return is_digit(c) || c == '.' || c == '-' || c == '+';
        case letters: return is_letter(c);
        case yes_no: return c == 'Y' || c == 'y' || c == 'N' || c == 'n';
        case digits_letters: return is_digit(c) || is_letter(c);
        case anything: return true;
    }
    return false;
}

uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

}   // namespace

char fld_template_char(const FldField& f, int pos) {
    if (pos < 0 || pos >= f.templ_length) return 0;
    return f.templ[pos];
}

bool fld_is_literal(const FldField& f, int pos) {
    char t = fld_template_char(f, pos);
    return t != 0 && !find_picture(t);
}

// Gives the character to store, or -1 to refuse it: '!' turns 'b' into 'B', while '9' refuses 'b'.
// A literal's code refuses everything.
int fld_accept(char code, uint8_t c) {
    if (code == 0) return c;   // past the template: anything, unchanged
    const Picture* p = find_picture(code);
    if (!p || !takes(p->what, static_cast<int8_t>(c))) return -1;
    return p->upper ? upper(c) : c;
}

// Keeps the caller's pointer, so the template string must outlive the field's use of it. A field
// is numeric only when the template has exactly its length and holds nothing but '#' and '.':
// "###.##" on 6 characters is numeric with point 3, on 7 it is not.
void fld_set_template(FldField& f, const char* templ) {
    f.templ = templ;
    size_t n = templ ? std::strlen(templ) : 0;
    f.templ_length = static_cast<uint16_t>(n < f.length ? n : f.length);
    f.numeric = templ && n == f.length;
    f.point = -1;
    for (int i = 0; i < f.templ_length; ++i) {
        if (templ[i] == '.' && f.point < 0) f.point = i;
        if (templ[i] != '#' && templ[i] != '.') f.numeric = false;
    }
}

void fld_put_literals(FldField& f) {
    for (int i = 0; i < f.templ_length; ++i)
        if (!find_picture(f.templ[i])) f.text[i] = f.templ[i];
}

// First literal at or after pos, or the field's length: "99/99" gives 2 from 0, 2 from 2 and 5
// from 3. Positions past the template are not literals.
int fld_segment_end(const FldField& f, int pos) {
    int end = pos;
    while (end < f.length && !fld_is_literal(f, end)) ++end;
    return end;
}
