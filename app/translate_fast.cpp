// The translation's fast path: whole records go straight from one
// stream's buffer into the other's while both buffers hold them. Binary
// to text forms the "%6d" fields in vector registers where the machine
// has AVX2, and takes each from a table otherwise; text to binary
// checks and reads a whole line of the program's own form at once, with
// vector instructions where the machine has them. A record that lies
// across a buffer's end, or text not of the program's own form, goes
// through the plain record steps (translate.cpp), so every byte, result
// and report is theirs.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <numeric>

#include "app/converter.h"
#include "platform/dos/dos_crt_buffers.h"
#include "platform/dos_crt.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// ---- Binary to text ----------------------------------------------------------

// "%6d" of every 16-bit value, by its bits, and CR LF after it: eight bytes
// an entry, so that a line's fields are stored at six-byte steps and the
// last field's store lays down the line end too. Half a MiB, built once.
struct FieldTable {
    uint64_t entry[65536];
    // The magnitudes counted up as an odometer counts, each field with and
    // without its sign: a millisecond at most.
    FieldTable() {
        char field[8] = {' ', ' ', ' ', ' ', ' ', '0', '\r', '\n'};
        int first = 5;   // the column of the first digit
        for (int magnitude = 0; magnitude <= 32768; ++magnitude) {
            if (magnitude <= 32767) memcpy(&entry[magnitude], field, 8);
            if (magnitude > 0) {
                char negative[8];
                memcpy(negative, field, 8);
                negative[first - 1] = '-';
                memcpy(&entry[static_cast<uint16_t>(-magnitude)], negative, 8);
            }
            int column = 5;
            while (field[column] == '9') field[column--] = '0';
            field[column] = field[column] == ' ' ? '1' : static_cast<char>(field[column] + 1);
            if (column < first) first = column;
        }
    }
};

const FieldTable& field_table() {
    static const FieldTable table;
    return table;
}

// Room a line needs in place: its fields, and the last field's eight-byte
// store, which covers the line end too.
constexpr size_t line_room(int values) { return 6 * static_cast<size_t>(values) + 2; }

// A 16-bit little-endian word of the file at p.
inline int16_t word_at(const uint8_t* p) {
    uint16_t bits;
    if constexpr (std::endian::native == std::endian::little)
        memcpy(&bits, p, 2);
    else
        bits = static_cast<uint16_t>(p[0] | p[1] << 8);
    return static_cast<int16_t>(bits);
}

// Whole records formatted from `words` into `out` by a way that needs no
// table: all `records` of them, each line ended by CR LF. It looks at no
// byte past the last record's words, and may store up to sixteen past the
// last line.
using FieldFormatter = void (*)(const uint8_t* words, uint8_t* out, size_t records, int n);
FieldFormatter chosen_formatter();

// As many whole records as the input's buffer holds and the output's
// buffer has room for, formatted from one straight into the other. No read
// and no write happen between them, so neither file's indicators change:
// looking after the last is looking after each.
template <int N>
void format_records(DosFile* input, DosFile* output) {
    uint8_t* out = dos_put_room(output, line_room(N));
    if (out == nullptr) return;
    size_t ready;
    const uint8_t* words = dos_get_ready(input, &ready);
    // Text mode ends a line with CR LF, which the last field's entry holds;
    // binary mode with the LF alone.
    uint8_t line_end[2];
    size_t line = 6 * N + dos_line_end(output, line_end);
    // The vector way where the machine has one and lines end in CR LF, and
    // then the table is never made; the table otherwise.
    FieldFormatter vector = line == 6 * N + 2 ? chosen_formatter() : nullptr;
    if (vector != nullptr) {
        // In place while it has its slack.
        size_t room = dos_put_free(output), most = room >= line + 16 ? (room - 16) / line : 0;
        size_t whole = ready / (2 * N), done = whole < most ? whole : most;
        vector(words, out, done, N);
        dos_get_commit(input, 2 * N * done);
        dos_put_commit(output, line * done);
        words += 2 * N * done;
        out += line * done;
        ready -= 2 * N * done;
    }
    const uint64_t* entry = vector == nullptr ? field_table().entry : nullptr;
    size_t records = ready / (2 * N), fit = dos_put_free(output) / line_room(N);
    if (fit < records) records = fit;
    // A line at `at`, and at most its room.
    auto format = [&](uint8_t* at) {
        if (vector != nullptr) {
            uint8_t lines[6 * N + 2 + 16];
            vector(words, lines, 1, N);
            memcpy(at, lines, 6 * N + 2);
        } else {
#pragma GCC unroll 8
            for (int i = 0; i < N; ++i)
                memcpy(at + 6 * i, &entry[static_cast<uint16_t>(word_at(words + 2 * i))], 8);
            if (line_end[0] == '\n') at[6 * N] = '\n';
        }
        words += 2 * N;
    };
    uint8_t* p = out;
    for (size_t r = 0; r < records; ++r, p += line) format(p);
    dos_get_commit(input, 2 * N * records);
    dos_put_commit(output, static_cast<size_t>(p - out));
    // A line that does not fit whole fills the buffer to its end, and the
    // rest starts the next: the file is written in whole buffers, which the
    // host writes fastest (a write that fails is seen after the next record).
    if (ready / (2 * N) > records) {
        uint8_t whole[8 * N];
        format(whole);
        size_t first = dos_put_free(output);
        memcpy(dos_put_room(output, first), whole, first);
        dos_put_commit(output, first);
        dos_get_commit(input, 2 * N);
        if (uint8_t* rest = dos_put_room(output, line - first)) {
            memcpy(rest, whole + first, line - first);
            dos_put_commit(output, line - first);
        }
    }
}

void format_whole_records(const AppConversion& c, DosFile* input, DosFile* output) {
    switch (c.values) {
        case 7: format_records<7>(input, output); break;
        case 6: format_records<6>(input, output); break;
        default: break;
    }
}

// ---- Text to binary: a line of the program's own form --------------------------
//
// Every field six columns: blanks, an optional '-' just before the first
// digit, and digits from there to the sixth column, at least one blank or
// the sign first; the value within -32768..32767. The general scan reads
// such a line field by field as exactly these values, since each field
// starts with a blank or '-', which ends the number before it. A scanner
// reads the N fields at p as N little-endian words at `out`, or says false
// for anything else, which is the general scan's to read. Bytes up to p +
// 6 * N + 10 may be looked at, and up to 20 bytes stored past the words.
//
// A scanner takes as many whole lines as it can, at most `most`, from p
// to `end`, each ended by CR LF as the file holds it; how many. What the
// last line looks at past `end`, and stores past its words, lies in the
// slack that a stream's buffer keeps.
static_assert(6 * 7 + 10 - (6 * 7 + 2) <= dos_buffer_slack && 20 <= dos_buffer_slack);
using LineScanner = size_t (*)(const uint8_t* p, const uint8_t* end, uint8_t* out, size_t most, int n);

// CR LF at p, as one compare.
inline bool ends_line(const uint8_t* p) {
    constexpr uint16_t crlf = std::endian::native == std::endian::little ? 0x0A0D : 0x0D0A;
    uint16_t two;
    memcpy(&two, p, 2);
    return two == crlf;
}

// A scanner for one line's reader: the lines that lie whole before `end`,
// each ended by CR LF, while the reader takes them.
template <int N, bool (*line)(const uint8_t*, uint8_t*)>
__attribute__((always_inline)) inline size_t scan_lines(const uint8_t* p, const uint8_t* end, uint8_t* out,
                                                        size_t most) {
    size_t fit = static_cast<size_t>(end - p) / (6 * N + 2);
    if (fit > most) fit = most;
    size_t lines = 0;
    for (; lines < fit && ends_line(p + 6 * N); ++lines, p += 6 * N + 2, out += 2 * N)
        if (!line(p, out)) break;
    return lines;
}

// ---- Without vector instructions: each field as a word of eight bytes ----------

// Eight bytes of the input buffer as one little-endian word.
inline uint64_t load8(const uint8_t* p) {
    uint64_t word;
    memcpy(&word, p, 8);
    return word;
}

// The number of a word of eight digit values, the first in its lowest byte,
// combined in pairs, fours and eights.
inline int eight_digits(uint64_t word) {
    word = (word * 2561) >> 8;                                       // 10 * 256 + 1
    word = ((word & 0x00FF00FF00FF00FFu) * 6553601) >> 16;           // 100 * 65536 + 1
    word = ((word & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;   // 10000 * 2^32 + 1
    return static_cast<int>(word);
}

// The shapes of a six-column field of the program's form, by the column k
// (counted from 0; 1..5) of its first digit: blanks before it, or blanks
// and a '-' just before it; digits from it on. A field whose first column
// is a digit is no such field (k 0 matches neither lead).
struct FieldShapes {
    uint64_t blanks[6];   // the columns before k as blanks
    uint64_t minus[6];    // ... with '-' just before k
    uint64_t lead[6];     // the columns before k
    uint64_t digits[6];   // the columns from k to the sixth
    constexpr FieldShapes() : blanks(), minus(), lead(), digits() {
        for (int k = 0; k < 6; ++k) {
            lead[k] = (uint64_t{1} << (8 * k)) - 1;
            digits[k] = 0x0000FFFFFFFFFFFFu & ~lead[k];
            blanks[k] = k > 0 ? 0x2020202020202020u & lead[k] : 1;
            minus[k] = k > 0 ? blanks[k] ^ uint64_t { '-' ^ ' ' } << (8 * (k - 1)) : 1;
        }
    }
};
constexpr FieldShapes shapes;

// A field of the program's own form read in place at p (eight bytes
// readable there): six columns of blanks, an optional '-' and then only
// digits, at least one blank or the sign first. The scan reads it as its
// value when no digit follows it: the caller's to see, since such a field
// that follows starts with a blank or '-' and so shows it already. false,
// with nothing taken, for anything else, which is the general scan's to
// read.
inline bool take_own_field(const uint8_t* p, int16_t* value) {
    uint64_t word = load8(p);
    // The first column with bit 4 set, which blanks and '-' have not and
    // digits have (column 5 when none before it has).
    uint64_t bit4 = (word >> 4) & 0x0101010101010101u;
    int k = __builtin_ctzll(bit4 | uint64_t{1} << 40) >> 3;
    uint64_t lead = word & shapes.lead[k];
    // The sign as a mask of all ones or none, used by arithmetic alone:
    // half the values are negative, and a branch on it would mostly be
    // guessed wrong.
    uint64_t minus = uint64_t{0} - static_cast<uint64_t>(lead == shapes.minus[k]);
    uint64_t wrong = lead ^ shapes.blanks[k] ^ ((shapes.minus[k] ^ shapes.blanks[k]) & minus);
    // Columns k..5 digits: high nibble 3, low nibble at most 9.
    uint64_t not_digit = ((word & 0xF0F0F0F0F0F0F0F0u) ^ 0x3030303030303030u) |
                         (((word & 0x0F0F0F0F0F0F0F0Fu) + 0x0606060606060606u) & 0x1010101010101010u);
    wrong |= not_digit & shapes.digits[k];
    int number = eight_digits((word & 0x0F0F0F0F0F0F0F0Fu & shapes.digits[k]) << 16);
    int sign = static_cast<int>(minus);   // 0 or -1
    number = (number ^ sign) - sign;
    if (wrong != 0 || number < -32768 || number > 32767) return false;
    *value = static_cast<int16_t>(number);
    return true;
}

template <int N>
bool line_portable(const uint8_t* p, uint8_t* out) {
    int16_t values[N];
    for (int i = 0; i < N; ++i)
        if (!take_own_field(p + 6 * i, &values[i])) return false;
    for (int i = 0; i < N; ++i) {
        out[2 * i] = static_cast<uint8_t>(values[i]);
        out[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(values[i]) >> 8);
    }
    return true;
}

size_t scan_portable(const uint8_t* p, const uint8_t* end, uint8_t* out, size_t most, int n) {
    return n == 7 ? scan_lines<7, line_portable<7>>(p, end, out, most)
                  : scan_lines<6, line_portable<6>>(p, end, out, most);
}

#if defined(__x86_64__)
// With SSE2, which every x86-64 has: two fields in each 16-byte vector,
// each moved into a lane of eight bytes of its own, all checked at once by
// byte masks, and their digits combined by multiply-adds.
__attribute__((always_inline)) inline __m128i byte_lanes(uint64_t lane0, uint64_t lane1) {
    return _mm_set_epi64x(static_cast<long long>(lane1), static_cast<long long>(lane0));
}

// The fields at p and p + 6 (sixteen bytes readable at p) as two 32-bit
// values in the low half; what is wrong with them added to `wrong`.
__attribute__((always_inline)) inline __m128i scan_pair(const uint8_t* p, __m128i keep, __m128i& wrong) {
    const __m128i six = byte_lanes(0x0000FFFFFFFFFFFFu, 0x0000FFFFFFFFFFFFu);
    // Columns 0 and 5 of a lane: a digit must not start a field, and must end it.
    const __m128i first_last = byte_lanes(0x0000FF00000000FFu, 0x0000FF00000000FFu);
    const __m128i last = byte_lanes(0x0000FF0000000000u, 0x0000FF0000000000u);
    const __m128i inner = byte_lanes(0x000000FFFFFFFFFFu, 0x000000FFFFFFFFFFu);
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i placed =
        _mm_or_si128(_mm_and_si128(x, _mm_and_si128(six, _mm_set_epi64x(0, -1))),
                     _mm_and_si128(_mm_slli_si128(x, 2), _mm_and_si128(six, _mm_set_epi64x(-1, 0))));
    __m128i t = _mm_sub_epi8(placed, _mm_set1_epi8('0'));
    __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(9)), t);
    __m128i blank = _mm_cmpeq_epi8(placed, _mm_set1_epi8(' '));
    __m128i minus = _mm_cmpeq_epi8(placed, _mm_set1_epi8('-'));
    // Bytes that are none of the three; a digit in the first column or none
    // in the last; a digit or the sign with no digit after it.
    __m128i bad = _mm_andnot_si128(_mm_or_si128(_mm_or_si128(digit, blank), minus), six);
    bad = _mm_or_si128(bad, _mm_and_si128(_mm_xor_si128(digit, last), first_last));
    bad = _mm_or_si128(
        bad, _mm_andnot_si128(_mm_srli_epi64(digit, 8), _mm_and_si128(_mm_or_si128(digit, minus), inner)));
    wrong = _mm_or_si128(wrong, _mm_and_si128(bad, keep));
    // Columns 1..5 weigh 10000, 1000, 100, 10 and 1 (column 0 is never a digit).
    const __m128i weights = _mm_set_epi16(0, 0, 1, 10, 100, 1000, 10000, 0);
    __m128i digits = _mm_and_si128(t, digit), zero = _mm_setzero_si128();
    __m128i a = _mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), weights);
    __m128i b = _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), weights);
    __m128i sums = _mm_add_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
    sums = _mm_add_epi32(sums, _mm_srli_si128(sums, 8));
    // The sign, by arithmetic: a lane's count of '-' (0 or 1) as a mask.
    __m128i negative = _mm_sad_epu8(_mm_and_si128(minus, _mm_set1_epi8(1)), zero);
    negative = _mm_sub_epi32(zero, _mm_shuffle_epi32(negative, _MM_SHUFFLE(3, 3, 2, 0)));
    return _mm_sub_epi32(_mm_xor_si128(sums, negative), negative);
}

template <int N>
__attribute__((always_inline)) inline bool line_vectors(const uint8_t* p, uint8_t* out) {
    const __m128i both = _mm_set1_epi8(-1), first = _mm_set_epi64x(0, -1);
    __m128i wrong = _mm_setzero_si128();
    __m128i v01 = scan_pair(p, both, wrong), v23 = scan_pair(p + 12, both, wrong);
    __m128i v45 = scan_pair(p + 24, both, wrong);
    __m128i v67 = N == 7 ? _mm_and_si128(scan_pair(p + 36, first, wrong), _mm_set_epi32(0, 0, 0, -1))
                         : _mm_setzero_si128();
    __m128i low = _mm_unpacklo_epi64(v01, v23), high = _mm_unpacklo_epi64(v45, v67);
    // Within 16 bits: the saturating pack then changes nothing.
    const __m128i top = _mm_set1_epi32(32767), bottom = _mm_set1_epi32(-32768);
    wrong = _mm_or_si128(wrong, _mm_or_si128(_mm_cmpgt_epi32(low, top), _mm_cmpgt_epi32(high, top)));
    wrong = _mm_or_si128(wrong, _mm_or_si128(_mm_cmplt_epi32(low, bottom), _mm_cmplt_epi32(high, bottom)));
    if (_mm_movemask_epi8(wrong) != 0) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(low, high));
    return true;
}

size_t scan_sse2(const uint8_t* p, const uint8_t* end, uint8_t* out, size_t most, int n) {
    return n == 7 ? scan_lines<7, line_vectors<7>>(p, end, out, most)
                  : scan_lines<6, line_vectors<6>>(p, end, out, most);
}

// With SSSE3: the AVX2 way at half the width, two fields a vector, a line
// at a time (SSSE3 brings the byte shuffle, the byte multiply-add, the
// horizontal add and the sign that the AVX2 way rests on).
struct Ssse3Constants {
    __m128i bias, below, blank, minus, digit_values, tens, hundreds, top, one;
};

__attribute__((target("ssse3"))) constexpr __m128i lanes128(uint64_t lane) {
    auto v = static_cast<long long>(lane);
    return __m128i{v, v};
}

// The AVX2 way's constants, lane for lane.
constexpr Ssse3Constants ssse3_constants = {lanes128(0x8050505050505060u),
                                            lanes128(0x818A8A8A8A8A8A81u),
                                            lanes128(0x0030302020202020u),
                                            lanes128(0x2D2D2D2D2D2D2D2Du),
                                            __m128i{0x0706050403020100, 0x0000000000000908},
                                            lanes128(0x0000010A010A0100u),
                                            lanes128(0x0000000100642710u),
                                            lanes128(0x00007FFF00007FFFu),
                                            lanes128(0x0000000100000001u)};

struct Pair {
    __m128i parts, minus_count, good;
};

// The two fields that `shuffle` lays from the sixteen bytes at p, as
// scan_quad reads four.
__attribute__((target("ssse3"), always_inline)) inline Pair scan_pair_ssse3(const Ssse3Constants& k,
                                                                            const uint8_t* p,
                                                                            __m128i shuffle) {
    __m128i placed = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), shuffle);
    __m128i digit = _mm_cmpgt_epi8(k.below, _mm_add_epi8(placed, k.bias));
    __m128i minus = _mm_cmpeq_epi8(placed, k.minus);
    __m128i next_digit = _mm_srli_epi64(digit, 8);
    __m128i good =
        _mm_or_si128(_mm_cmpeq_epi8(placed, k.blank), _mm_and_si128(next_digit, _mm_or_si128(digit, minus)));
    __m128i values = _mm_shuffle_epi8(k.digit_values, placed);
    return {_mm_madd_epi16(_mm_maddubs_epi16(values, k.tens), k.hundreds),
            _mm_sad_epu8(minus, _mm_setzero_si128()), good};
}

// Two pairs' four fields summed in order and signed, as eight_values sums
// eight.
__attribute__((target("ssse3"), always_inline)) inline __m128i four_values(const Ssse3Constants& k,
                                                                           const Pair& a, const Pair& b,
                                                                           __m128i& over) {
    __m128i magnitudes = _mm_hadd_epi32(a.parts, b.parts);
    over = _mm_cmpgt_epi32(magnitudes, k.top);
    return _mm_sign_epi32(magnitudes, _mm_sub_epi32(k.one, _mm_hadd_epi32(a.minus_count, b.minus_count)));
}

template <int N>
__attribute__((target("ssse3"), always_inline)) inline bool line_ssse3(const Ssse3Constants& k,
                                                                       const uint8_t* p, uint8_t* out) {
    const __m128i pairs = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 5, -1, 6, 7, 8, 9, 10, 11, 11, -1);
    const __m128i twice = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 5, -1, 0, 1, 2, 3, 4, 5, 5, -1);
    // Fields 0 1, 2 3, 4 5, and 6 twice (or 4 5 again).
    Pair a = scan_pair_ssse3(k, p, pairs), b = scan_pair_ssse3(k, p + 12, pairs);
    Pair c = scan_pair_ssse3(k, p + 24, pairs);
    Pair d = N == 7 ? scan_pair_ssse3(k, p + 36, twice) : c;
    __m128i over, more_over;
    __m128i low = four_values(k, a, b, over), high = four_values(k, c, d, more_over);
    __m128i good =
        _mm_andnot_si128(_mm_or_si128(over, more_over),
                         _mm_and_si128(_mm_and_si128(a.good, b.good), _mm_and_si128(c.good, d.good)));
    if (_mm_movemask_epi8(good) != 0xFFFF) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(low, high));
    return true;
}

// scan_lines, with the target the line's instructions need.
template <int N>
__attribute__((target("ssse3"))) size_t lines_ssse3(const uint8_t* p, const uint8_t* end, uint8_t* out,
                                                    size_t most) {
    // Read where they lie, as lines_avx2 reads its own.
    const Ssse3Constants* constants = &ssse3_constants;
    __asm__("" : "+r"(constants));
    const Ssse3Constants& k = *constants;
    size_t fit = static_cast<size_t>(end - p) / (6 * N + 2);
    if (fit > most) fit = most;
    size_t lines = 0;
    for (; lines < fit && ends_line(p + 6 * N); ++lines, p += 6 * N + 2, out += 2 * N)
        if (!line_ssse3<N>(k, p, out)) break;
    return lines;
}

size_t scan_ssse3(const uint8_t* p, const uint8_t* end, uint8_t* out, size_t most, int n) {
    return n == 7 ? lines_ssse3<7>(p, end, out, most) : lines_ssse3<6>(p, end, out, most);
}

// With AVX2: four fields a vector, a pair in each half, moved into lanes
// of their own by one shuffle, their digits combined by the byte and word
// multiply-adds that SSE2 lacks; a block of four lines a step, so that
// few vectors hold repeated fields.
//
// A field lies in a 64-bit lane as its six columns, its last column again
// and a zero. One rule then checks every column: a column is good when it
// is a blank, or when the next column is a digit and this one a digit or
// '-'. The lane's constants bend "digit" and "blank" at its edges: in the
// first column only a blank counts as a digit, so a real digit there is
// refused; in the last column and its copy "blank" is '0', so a blank
// there is refused; the zero after them counts as a digit.
struct Avx2Constants {
    __m256i bias, below, blank, minus, digit_values, tens, hundreds, top, one, ones;
};

__attribute__((target("avx2"))) constexpr __m256i lanes256(uint64_t lane) {
    auto v = static_cast<long long>(lane);
    return __m256i{v, v, v, v};
}

constexpr Avx2Constants avx2_constants = {
    // A digit is a byte that the bias takes below `below`: '0'..'9' in the
    // columns, a blank in the first, and the zero after the copy.
    lanes256(0x8050505050505060u), lanes256(0x818A8A8A8A8A8A81u), lanes256(0x0030302020202020u),
    lanes256(0x2D2D2D2D2D2D2D2Du),
    // A digit's value by its low four bits; a blank's and a '-''s are 0.
    __m256i{0x0706050403020100, 0x0000000000000908, 0x0706050403020100, 0x0000000000000908},
    // Columns 1..5: pairs 1, 10 1, 10 1, then 10000 100 1 (column 0 is
    // never a digit).
    lanes256(0x0000010A010A0100u), lanes256(0x0000000100642710u), lanes256(0x00007FFF00007FFFu),
    lanes256(0x0000000100000001u), lanes256(~uint64_t{0})};

// The shuffle that lays the fields at bytes 0 and `second` of a half into
// its two lanes.
__attribute__((target("avx2"), always_inline)) inline __m128i pair_lanes(char second) {
    const char s = second;
    return _mm_setr_epi8(0, 1, 2, 3, 4, 5, 5, -1, s, static_cast<char>(s + 1), static_cast<char>(s + 2),
                         static_cast<char>(s + 3), static_cast<char>(s + 4), static_cast<char>(s + 5),
                         static_cast<char>(s + 5), -1);
}

// The four fields that `shuffle` lays from the sixteen bytes at p (low half)
// and q (high half): each field's magnitude in two 32-bit parts, the pair
// of a field summing to it; in `minus_count` its count of '-' (times 255)
// likewise; `good` has a byte of ones for every good column.
struct Quad {
    __m256i parts, minus_count, good;
};

__attribute__((target("avx2"), always_inline)) inline Quad scan_quad(const Avx2Constants& k, __m256i x,
                                                                     __m256i shuffle) {
    __m256i placed = _mm256_shuffle_epi8(x, shuffle);
    __m256i digit = _mm256_cmpgt_epi8(k.below, _mm256_add_epi8(placed, k.bias));
    __m256i minus = _mm256_cmpeq_epi8(placed, k.minus);
    __m256i next_digit = _mm256_srli_epi64(digit, 8);
    __m256i good = _mm256_or_si256(_mm256_cmpeq_epi8(placed, k.blank),
                                   _mm256_and_si256(next_digit, _mm256_or_si256(digit, minus)));
    __m256i values = _mm256_shuffle_epi8(k.digit_values, placed);
    Quad q = {_mm256_madd_epi16(_mm256_maddubs_epi16(values, k.tens), k.hundreds),
              _mm256_sad_epu8(minus, _mm256_setzero_si256()), good};
    // Finished here: left to itself the compiler computes every quad's
    // columns first and their logic later, and keeps the columns on the
    // stack in between.
    __asm__("" : "+x"(q.parts), "+x"(q.minus_count), "+x"(q.good));
    return q;
}

__attribute__((target("avx2"), always_inline)) inline __m256i two_halves(const uint8_t* p, const uint8_t* q) {
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(q), reinterpret_cast<const __m128i*>(p));
}

__attribute__((target("avx2"), always_inline)) inline __m256i both_halves(const uint8_t* p) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Two quads' eight fields, their parts summed in order: the values, with
// `over` set where a magnitude is beyond 32767 (-32768 included: the
// general scan reads it). A field with its '-' has the count 255, which
// makes the factor 1 - 255 negative; one without keeps the factor 1.
__attribute__((target("avx2"), always_inline)) inline __m256i eight_values(const Avx2Constants& k,
                                                                           const Quad& a, const Quad& b,
                                                                           __m256i& over) {
    __m256i magnitudes = _mm256_hadd_epi32(a.parts, b.parts);
    over = _mm256_cmpgt_epi32(magnitudes, k.top);
    return _mm256_sign_epi32(magnitudes,
                             _mm256_sub_epi32(k.one, _mm256_hadd_epi32(a.minus_count, b.minus_count)));
}

// Every column good and no magnitude over.
__attribute__((target("avx2"), always_inline)) inline bool all_good(const Avx2Constants& k, __m256i good,
                                                                    __m256i over) {
    return _mm256_testc_si256(_mm256_andnot_si256(over, good), k.ones);
}

// One line at p read into N words at `out` (32 bytes stored there).
template <int N>
__attribute__((target("avx2"), always_inline)) inline bool line_avx2(const Avx2Constants& k, const uint8_t* p,
                                                                     uint8_t* out) {
    const __m256i pairs = _mm256_broadcastsi128_si256(pair_lanes(6));
    // Fields 0 1 | 4 5, then 2 3 | 6 and 6 again (or 2 3 again).
    Quad a = scan_quad(k, two_halves(p, p + 24), pairs);
    Quad b = N == 7 ? scan_quad(k, two_halves(p + 12, p + 36), _mm256_set_m128i(pair_lanes(0), pair_lanes(6)))
                    : scan_quad(k, both_halves(p + 12), pairs);
    __m256i over;
    __m256i values = eight_values(k, a, b, over);   // 0 1 2 3 | 4 5 6 -
    if (!all_good(k, _mm256_and_si256(a.good, b.good), over)) return false;
    __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(values, values), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), words);
    return true;
}

// eight_values of two quads, their good columns and overs kept in `good`
// and `any_over`.
__attribute__((target("avx2"), always_inline)) inline __m256i summed_pair(const Avx2Constants& k,
                                                                          __m256i& good, __m256i& any_over,
                                                                          const Quad& x, const Quad& y) {
    __m256i over;
    __m256i values = eight_values(k, x, y, over);
    good = _mm256_and_si256(good, _mm256_and_si256(x.good, y.good));
    any_over = _mm256_or_si256(any_over, over);
    return values;
}

// A block of lines at p, each ended by CR LF, read into their words at
// `out`: eight lines of seven or four of six, whose fields fill their
// quads with none repeated. Fields are taken eight at a time, two quads of
// two pairs of neighbours each; a pair is six bytes apart in a line, or
// eight across a line's end. Up to 16 bytes are stored past the words.
template <int N>
constexpr int block_lines = N == 7 ? 8 : 4;

// The offset of the block's field i from the block's start.
template <int N>
constexpr int field_at(int i) {
    return i / N * (6 * N + 2) + i % N * 6;
}

// The shuffle for the pairs of fields from i (low half) and from j (high).
template <int N>
__attribute__((target("avx2"), always_inline)) inline __m256i pairs_from(int i, int j) {
    return _mm256_set_m128i(pair_lanes(j % N == N - 1 ? 8 : 6), pair_lanes(i % N == N - 1 ? 8 : 6));
}

template <int N>
__attribute__((target("avx2"), always_inline)) inline bool block_avx2(const Avx2Constants& k,
                                                                      const uint8_t* p, uint8_t* out) {
    constexpr int eights = N * block_lines<N> / 8;
    static_assert(N * block_lines<N> % 8 == 0);
    __m256i good = k.ones, any_over = _mm256_setzero_si256(), held = _mm256_setzero_si256();
#pragma GCC unroll 8
    for (int e = 0; e < eights; ++e) {
        const int f = 8 * e;
        // Fields f f+1 | f+4 f+5 and f+2 f+3 | f+6 f+7, summed in order.
        Quad a =
            scan_quad(k, two_halves(p + field_at<N>(f), p + field_at<N>(f + 4)), pairs_from<N>(f, f + 4));
        Quad b = scan_quad(k, two_halves(p + field_at<N>(f + 2), p + field_at<N>(f + 6)),
                           pairs_from<N>(f + 2, f + 6));
        __m256i values = summed_pair(k, good, any_over, a, b);
        // Two eights make sixteen words, stored at once (a block refused
        // leaves its words uncommitted); a last eight alone, eight.
        if (e % 2 == 0 && e + 1 < eights) {
            held = values;
            continue;
        }
        __m256i first = e % 2 == 0 ? values : held;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * (e / 2)),
                            _mm256_permute4x64_epi64(_mm256_packs_epi32(first, values), 0xD8));
    }
    return all_good(k, good, any_over);
}

// Every line of a block at p ended by CR LF.
template <int N>
inline bool block_lines_end(const uint8_t* p) {
    for (int i = 0; i < block_lines<N>; ++i)
        if (!ends_line(p + i * (6 * N + 2) + 6 * N)) return false;
    return true;
}

// scan_lines, a block at a time while its lines are of the program's form;
// the lines of a block that is not, and the last lines, one at a time.
template <int N>
__attribute__((target("avx2"))) size_t lines_avx2(const uint8_t* p, const uint8_t* end, uint8_t* out,
                                                  size_t most) {
    constexpr size_t line = 6 * N + 2, block = block_lines<N>;
    // Through a pointer the compiler cannot see into, so that each
    // instruction reads its constant where it lies: made anew in registers,
    // the constants crowd out the lines' own vectors.
    const Avx2Constants* constants = &avx2_constants;
    __asm__("" : "+r"(constants));
    const Avx2Constants& k = *constants;
    size_t fit = static_cast<size_t>(end - p) / line;
    if (fit > most) fit = most;
    size_t lines = 0;
    for (; lines + block <= fit && block_lines_end<N>(p);
         lines += block, p += block * line, out += block * 2 * N)
        if (!block_avx2<N>(k, p, out)) break;
    for (; lines < fit && ends_line(p + 6 * N); ++lines, p += line, out += 2 * N)
        if (!line_avx2<N>(k, p, out)) break;
    return lines;
}

size_t scan_avx2(const uint8_t* p, const uint8_t* end, uint8_t* out, size_t most, int n) {
    return n == 7 ? lines_avx2<7>(p, end, out, most) : lines_avx2<6>(p, end, out, most);
}
#endif

// ---- Binary to text with AVX2: fields formed arithmetically -----------------
//
// Sixteen values a step, one in each 16-bit word of a vector, as the file
// holds them whatever the records: every step of the arithmetic serves
// sixteen values at once, and no table is looked up (its half MiB does not
// stay in the cache beside the buffers, and random values miss it at
// almost every field). A field is three words of two characters, the
// later column in the low byte: the ten-thousands and the sign's column,
// the hundreds and thousands, the units and tens; the words are then laid
// side by side, eight bytes a field, and each pair of fields is put in
// column order at six-byte steps, with the line end after a record's last.
// Where the line ends fall among the steps repeats after lcm(16, N) values,
// so the steps of one such round are written out each with its own places.

#if defined(__x86_64__)
// Where a round's fields go: for each step, the byte order of each of its
// four vectors of field pairs, the places of its eight stores, and how far
// the step moves the output.
template <int N>
struct FieldPlaces {
    static constexpr int values = std::lcm(16, N);
    static constexpr int steps = values / 16;
    alignas(32) int8_t order[steps][4][32];
    int store[steps][8];
    int advance[steps];
    constexpr FieldPlaces() : order{}, store{}, advance{} {
        // The output column of value v: six a field, two more a line end.
        auto place = [](int v) { return 6 * v + 2 * (v / N); };
        auto ends = [](int v) { return v % N == N - 1; };
        for (int s = 0; s < steps; ++s) {
            for (int j = 0; j < 4; ++j)
                for (int lane = 0; lane < 2; ++lane) {
                    int first = 16 * s + 8 * lane + 2 * j;
                    int8_t* o = order[s][j] + 16 * lane;
                    int at = 0;
                    for (int f = 0; f < 2; ++f) {
                        // Column c of the field's eight bytes: the words hold
                        // the later column of each pair in their low byte.
                        for (int c = 0; c < 6; ++c) o[at++] = static_cast<int8_t>(8 * f + (c ^ 1));
                        if (ends(first + f)) {
                            o[at++] = static_cast<int8_t>(8 * f + 6);
                            o[at++] = static_cast<int8_t>(8 * f + 7);
                        }
                    }
                    while (at < 16) o[at++] = -1;
                    store[s][4 * lane + j] = place(first) - place(16 * s);
                }
            advance[s] = place(16 * s + 16) - place(16 * s);
        }
    }
};

template <int N>
constexpr FieldPlaces<N> field_places{};

// The constants of the formatting, made once for a run of records.
struct FieldConstants {
    __m256i tenth_wide, tenth, hundredth, times246, times2560, zero, digit, blank, minus, high, crlf;
};

// The last two digits of q as a word, the later one low: with t = q / 10
// and tt = t / 10, (q - 10 t) + 256 (t - 10 tt) is q + 246 t - 2560 tt.
__attribute__((target("avx2"), always_inline)) inline __m256i digit_pair(const FieldConstants& k, __m256i q,
                                                                         __m256i t, __m256i tt) {
    return _mm256_sub_epi16(_mm256_add_epi16(q, _mm256_mullo_epi16(t, k.times246)),
                            _mm256_mullo_epi16(tt, k.times2560));
}

// Two 16-bit masks as the low and the high byte of each word.
__attribute__((target("avx2"), always_inline)) inline __m256i low_high(const FieldConstants& k, __m256i low,
                                                                       __m256i high) {
    return _mm256_blendv_epi8(low, high, k.high);
}

// A word of two columns: the digits; a column before the first digit a
// blank, or the sign where the next column is no longer before it.
__attribute__((target("avx2"), always_inline)) inline __m256i columns(const FieldConstants& k, __m256i digits,
                                                                      __m256i lead, __m256i next,
                                                                      __m256i sign) {
    return _mm256_blendv_epi8(digits, _mm256_blendv_epi8(sign, k.blank, next), lead);
}

// Each lane's bytes in the order given.
__attribute__((target("avx2"), always_inline)) inline __m256i in_order(__m256i v, const int8_t* order) {
    return _mm256_shuffle_epi8(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(order)));
}

// The three words of each of a step's sixteen fields.
struct FieldWords {
    __m256i c0, c1, c2;
};

// The fields of the sixteen values at `words`.
__attribute__((target("avx2"), always_inline)) inline FieldWords field_words(const FieldConstants& k,
                                                                             const uint8_t* words) {
    __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
    // The magnitude (-32768 gives 32768, unsigned) and the sign.
    __m256i m = _mm256_abs_epi16(x);
    __m256i negative = _mm256_cmpgt_epi16(k.zero, x);
    // m / 10, / 100, / 1000 and / 10000 by multiplying, exact for 0..32768.
    __m256i q1 = _mm256_srli_epi16(_mm256_mulhi_epu16(m, k.tenth_wide), 3);
    __m256i q2 = _mm256_mulhi_epu16(q1, k.tenth);
    __m256i q3 = _mm256_mulhi_epu16(q2, k.tenth);
    __m256i q4 = _mm256_mulhi_epu16(q2, k.hundredth);
    // The digits as characters ('0' added first, off the longest chain).
    __m256i d10 = digit_pair(k, _mm256_add_epi16(m, k.digit), q1, q2);
    __m256i d32 = digit_pair(k, _mm256_add_epi16(q2, k.digit), q3, q4);
    __m256i d4 = _mm256_add_epi16(q4, k.digit);
    // Columns before the first digit: the sign's column always, the next
    // while m < 10000, and so on; the units' never. The last of them holds
    // the sign, the others a blank.
    __m256i lead1 = _mm256_cmpeq_epi16(q4, k.zero), lead2 = _mm256_cmpeq_epi16(q3, k.zero),
            lead3 = _mm256_cmpeq_epi16(q2, k.zero), lead4 = _mm256_cmpeq_epi16(q1, k.zero);
    // ' ' or '-', whose bits hold those of ' '.
    __m256i sign = _mm256_or_si256(k.blank, _mm256_and_si256(negative, k.minus));
    return {columns(k, d4, _mm256_or_si256(lead1, k.high), low_high(k, lead2, lead1), sign),
            columns(k, d32, low_high(k, lead3, lead2), low_high(k, lead4, lead3), sign),
            _mm256_blendv_epi8(d10, sign, _mm256_and_si256(lead4, k.high))};
}

// Step S's fields laid out from `out` on.
template <int N, int S>
__attribute__((target("avx2"), always_inline)) inline void store_fields(const FieldConstants& k, FieldWords w,
                                                                        uint8_t* out) {
    constexpr const FieldPlaces<N>& p = field_places<N>;
    // Each field in a lane of eight bytes, the line end after it.
    __m256i ab0 = _mm256_unpacklo_epi16(w.c0, w.c1), ab1 = _mm256_unpackhi_epi16(w.c0, w.c1);
    __m256i cx0 = _mm256_unpacklo_epi16(w.c2, k.crlf), cx1 = _mm256_unpackhi_epi16(w.c2, k.crlf);
    __m256i f0 = in_order(_mm256_unpacklo_epi32(ab0, cx0), p.order[S][0]),
            f1 = in_order(_mm256_unpackhi_epi32(ab0, cx0), p.order[S][1]);
    __m256i f2 = in_order(_mm256_unpacklo_epi32(ab1, cx1), p.order[S][2]),
            f3 = in_order(_mm256_unpackhi_epi32(ab1, cx1), p.order[S][3]);
    // In the order of the output, so that each store covers what the one
    // before laid beyond its fields.
    auto store = [&](int i, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p.store[S][i]), v);
    };
    store(0, _mm256_castsi256_si128(f0));
    store(1, _mm256_castsi256_si128(f1));
    store(2, _mm256_castsi256_si128(f2));
    store(3, _mm256_castsi256_si128(f3));
    store(4, _mm256_extracti128_si256(f0, 1));
    store(5, _mm256_extracti128_si256(f1, 1));
    store(6, _mm256_extracti128_si256(f2, 1));
    store(7, _mm256_extracti128_si256(f3, 1));
}

// Steps S on of a round, step S's words made; the words of the next
// round's first step, if `more`. The next step's words are made before
// this step's are laid out, so that the two long chains run side by side:
// the processor finds too little of that by itself.
template <int N, int S>
__attribute__((target("avx2"), always_inline)) inline FieldWords field_steps(const FieldConstants& k,
                                                                             const uint8_t* words,
                                                                             uint8_t* out, FieldWords w,
                                                                             bool more) {
    constexpr const FieldPlaces<N>& p = field_places<N>;
    if constexpr (S + 1 < FieldPlaces<N>::steps) {
        FieldWords next = field_words(k, words + 32 * (S + 1));
        store_fields<N, S>(k, w, out);
        return field_steps<N, S + 1>(k, words, out + p.advance[S], next, more);
    } else {
        FieldWords next = more ? field_words(k, words + 32 * (S + 1)) : w;
        store_fields<N, S>(k, w, out);
        return next;
    }
}

// Whole rounds of records.
template <int N>
__attribute__((target("avx2"))) void field_rounds(const uint8_t* words, uint8_t* out, size_t rounds) {
    using Places = FieldPlaces<N>;
    constexpr size_t round_records = Places::values / N, line = 6 * N + 2;
    FieldConstants k = {_mm256_set1_epi16(-13107),   // 52429: m / 10 is (m * 52429) >> 19
                        _mm256_set1_epi16(6554),   _mm256_set1_epi16(656), _mm256_set1_epi16(246),
                        _mm256_set1_epi16(2560),   _mm256_setzero_si256(), _mm256_set1_epi8('0'),
                        _mm256_set1_epi8(' '),     _mm256_set1_epi8('-'),  _mm256_set1_epi16(-256),
                        _mm256_set1_epi16(0x0A0D)};
    // Kept opaque, or the compiler turns the multiplies into shifts and adds.
    __asm__("" : "+x"(k.times246), "+x"(k.times2560));
    FieldWords w = rounds > 0 ? field_words(k, words) : FieldWords{};
    for (size_t r = 0; r < rounds; ++r, words += 2 * Places::values, out += round_records * line)
        w = field_steps<N, 0>(k, words, out, w, r + 1 < rounds);
}

template <int N>
void fields_avx2(const uint8_t* words, uint8_t* out, size_t records) {
    using Places = FieldPlaces<N>;
    constexpr size_t round_records = Places::values / N, line = 6 * N + 2;
    size_t rounds = records / round_records;
    field_rounds<N>(words, out, rounds);
    // The records short of a round: a round of their words and zeros, laid
    // out aside.
    if (size_t rest = records - rounds * round_records; rest > 0) {
        uint8_t some[2 * Places::values] = {}, lines[round_records * line + 16];
        memcpy(some, words + 2 * N * round_records * rounds, 2 * N * rest);
        field_rounds<N>(some, lines, 1);
        memcpy(out + line * round_records * rounds, lines, rest * line);
    }
}

void format_avx2(const uint8_t* words, uint8_t* out, size_t records, int n) {
    if (n == 7)
        fields_avx2<7>(words, out, records);
    else
        fields_avx2<6>(words, out, records);
}
#endif

// The ways of reading a line and of writing a record's fields (none: the
// table), each with whether this machine runs it: the processor is asked
// at the first record, so that one build runs on any x86-64 and takes the
// widest vectors the machine has.
struct Scanner {
    const char* name;
    LineScanner scan;
    FieldFormatter format;
    bool (*runs_here)();
};

bool always() { return true; }
#if defined(__x86_64__)
bool has_avx2() { return __builtin_cpu_supports("avx2"); }
bool has_ssse3() { return __builtin_cpu_supports("ssse3"); }
#endif

// The best first.
const Scanner scanners[] = {
#if defined(__x86_64__)
    {"avx2", scan_avx2, format_avx2, has_avx2},
    {"ssse3", scan_ssse3, nullptr, has_ssse3},
    {"sse2", scan_sse2, nullptr, always},
#endif
    {"portable", scan_portable, nullptr, always},
};

const Scanner* best_scanner() {
    for (const Scanner& s : scanners)
        if (s.runs_here()) return &s;
    return &scanners[sizeof scanners / sizeof scanners[0] - 1];
}

// The way in use: the best this machine runs, or the one a test forced.
const Scanner* chosen = nullptr;

FieldFormatter chosen_formatter() {
    if (chosen == nullptr) chosen = best_scanner();
    return chosen->format;
}

// Whole lines of the program's own form read in place as the file holds
// them, fields and CR LF (the line end that "%*c" takes), while the input's
// buffer holds them and the output's has room for their words. No read meets the end or fails and no write is
// made, so neither file's indicators change. Stops, with nothing taken of
// it, at a line that needs the general scan, which reads it translated.
// How many lines.
template <int N>
size_t scan_records(DosFile* input, DosFile* output) {
    if (chosen == nullptr) chosen = best_scanner();
    size_t ready;
    const uint8_t* start = dos_get_raw(input, &ready);
    // Room there now, with no flush: a write that could fail is the record
    // steps' to make. A binary output never translates its bytes.
    size_t most = dos_put_free(output) / (2 * N);
    if (ready == 0 || most == 0 || output->newline_out >= 0) return 0;
    uint8_t* out = dos_put_room(output, 2 * N);
    size_t lines = chosen->scan(start, start + ready, out, most, N);
    dos_raw_commit(input, lines * (6 * N + 2));
    dos_put_commit(output, lines * 2 * N);
    return lines;
}

size_t scan_whole_records(const AppConversion& c, DosFile* input, DosFile* output) {
    switch (c.values) {
        case 7: return scan_records<7>(input, output);
        case 6: return scan_records<6>(input, output);
        default: return 0;
    }
}

}   // namespace

const char* const* app_line_scanners() {
    static const char* names[sizeof scanners / sizeof scanners[0] + 1];
    int n = 0;
    for (const Scanner& s : scanners)
        if (s.runs_here()) names[n++] = s.name;
    names[n] = nullptr;
    return names;
}

bool app_force_line_scanner(const char* name) {
    if (name == nullptr) {
        chosen = best_scanner();
        return true;
    }
    for (const Scanner& s : scanners)
        if (strcmp(s.name, name) == 0 && s.runs_here()) {
            chosen = &s;
            return true;
        }
    return false;
}

int app_translate_fast(const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report,
                       AppBadText* bad) {
    int step;
    if (c.to_text) {
        do {
            format_whole_records(c, input, output);
            step = app_binary_record(c, input, output, report);
        } while (step > 0);
    } else {
        AppTextPlace place;
        place.bad = bad;
        do {
            // Whole lines: the place is the start of the next one, and the
            // general scan counts columns only where it reads.
            if (size_t lines = scan_whole_records(c, input, output); lines > 0) {
                place.line += static_cast<long>(lines);
                place.column = 1;
            }
            step = app_text_record(c, input, output, report, place);
        } while (step > 0);
    }
    return step;
}
