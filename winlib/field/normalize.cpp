// Numeric fields: the text is rewritten as a number aligned on the
// template's '.', or right-aligned when the template has none.
#include <cstring>

#include "winlib/field/field_state.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The sign, integer and fraction digits of the part read, packed at the
// front of the text (writing never overtakes reading).
struct Packed {
    bool negative;
    int int_digits;   // at [sign, sign + int_digits)
    int frac_start;
    int frac_digits;   // at [frac_start, frac_start + frac_digits)
};

Packed pack(char* text, int end) {
    Packed p{false, 0, 0, 0};
    int w = 0;
    bool seen_nonblank = false, point = false;
    for (int r = 0; r < end; ++r) {
        char c = text[r];
        if (!seen_nonblank && c != ' ') {
            seen_nonblank = true;
            if (c == '-') {
                p.negative = true;
                text[w++] = '-';
                continue;
            }
        }
        if (c == '.' && !point) {
            point = true;
            p.frac_start = w;
            continue;
        }
        if (!is_digit(c)) continue;
        if (point) {
            text[w++] = c;
            ++p.frac_digits;
        } else if (c != '0' || p.int_digits > 0) {   // no leading zeros
            text[w++] = c;
            ++p.int_digits;
        }
    }
    if (!point) p.frac_start = w;
    return p;
}

// The sign and integer part, right-aligned so that they end just before
// `end`; blanks to their left; '*' over all of it when they do not fit.
void place_integer(char* text, const Packed& p, int end) {
    int sign = p.negative ? 1 : 0;
    int digits = p.int_digits > 0 ? p.int_digits : 1;
    int need = sign + digits;
    if (need > end) {
        std::memset(text, '*', static_cast<size_t>(end));
        return;
    }
    int start = end - need;
    if (p.int_digits > 0)
        std::memmove(text + start + sign, text + sign, static_cast<size_t>(p.int_digits));
    else
        text[start + sign] = '0';
    if (sign) text[start] = '-';
    std::memset(text, ' ', static_cast<size_t>(start));
}

}   // namespace

void fld_normalize(FldField& f, int part_end) {
    int length = f.length;
    int end = part_end <= 0 || part_end > length ? length : part_end;
    Packed p = pack(f.text, end);
    if (f.point < 0) {
        place_integer(f.text, p, length);
        return;
    }
    // The fraction goes first: its new place lies right of the template's
    // '.', beyond every packed integer digit that still has to move.
    int places = length - f.point - 1;
    int kept = p.frac_digits < places ? p.frac_digits : places;
    std::memmove(f.text + f.point + 1, f.text + p.frac_start, static_cast<size_t>(kept));
    std::memset(f.text + f.point + 1 + kept, '0', static_cast<size_t>(places - kept));
    f.text[f.point] = '.';
    place_integer(f.text, p, f.point);
}

void fld_normalize_if_edited() {
    FldField& f = fld_cur();
    if (!f.numeric || !fld_state.edited) return;
    // A character just typed on the last position belongs to the number,
    // although the cursor has not passed it.
    fld_normalize(f, fld_state.typed_last ? 0 : fld_state.cursor);
}
