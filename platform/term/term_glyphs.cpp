// The table of term_glyphs.h, written out once for all 256 codes.
#include "platform/term/term_glyphs.h"

namespace {
// The nearest ASCII of each code: a letter without its accent, a line as
// - | +, a block as #.
constexpr char ascii[257] =
    " oov****#o#oodd*><|!PS_|^v><L-^v"    // 00h-1Fh: the control range's glyphs
    " !\"#$%&'()*+,-./0123456789:;<=>?"   // 20h-3Fh
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"   // 40h-5Fh
    "`abcdefghijklmnopqrstuvwxyz{|}~^"    // 60h-7Fh, 7Fh the house
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"    // 80h-9Fh
    "aiounNao?--%%!<>###|++++++|+++++"    // A0h-BFh (a fraction as %)
    "++++-++++++++=+++++++++++++#####"    // C0h-DFh
    "aBGpSsutFOOd8fen=+><()/~o..vn2# ";   // E0h-FFh

struct Acs {
    uint8_t code;
    char acs;
};
constexpr Acs acs_glyphs[] = {
    // single, double and mixed lines
    {0xC4, 'q'},
    {0xCD, 'q'},
    {0xB3, 'x'},
    {0xBA, 'x'},
    {0xDA, 'l'},
    {0xC9, 'l'},
    {0xD5, 'l'},
    {0xD6, 'l'},
    {0xBF, 'k'},
    {0xBB, 'k'},
    {0xB8, 'k'},
    {0xB7, 'k'},
    {0xC0, 'm'},
    {0xC8, 'm'},
    {0xD4, 'm'},
    {0xD3, 'm'},
    {0xD9, 'j'},
    {0xBC, 'j'},
    {0xBE, 'j'},
    {0xBD, 'j'},
    {0xC3, 't'},
    {0xCC, 't'},
    {0xC6, 't'},
    {0xC7, 't'},
    {0xB4, 'u'},
    {0xB9, 'u'},
    {0xB5, 'u'},
    {0xB6, 'u'},
    {0xC2, 'w'},
    {0xCB, 'w'},
    {0xD1, 'w'},
    {0xD2, 'w'},
    {0xC1, 'v'},
    {0xCA, 'v'},
    {0xCF, 'v'},
    {0xD0, 'v'},
    {0xC5, 'n'},
    {0xCE, 'n'},
    {0xD8, 'n'},
    {0xD7, 'n'},
    // shades and blocks
    {0xB0, 'a'},
    {0xB1, 'a'},
    {0xB2, 'a'},
    {0xDB, '0'},
    // arrows, the diamond, signs
    {0x1A, '+'},
    {0x10, '+'},
    {0x1B, ','},
    {0x11, ','},
    {0x18, '-'},
    {0x1E, '-'},
    {0x19, '.'},
    {0x1F, '.'},
    {0x04, '`'},
    {0xF8, 'f'},
    {0xF1, 'g'},
    {0xF9, '~'},
    {0xFA, '~'},
    {0xF3, 'y'},
    {0xF2, 'z'},
    {0xE3, '{'},
    {0x9C, '}'},
};
}   // namespace

TermNarrowGlyph term_narrow_glyph(uint8_t code) {
    TermNarrowGlyph glyph{0, ascii[code]};
    for (const Acs& a : acs_glyphs)
        if (a.code == code) glyph.acs = a.acs;
    return glyph;
}
