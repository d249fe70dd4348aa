// Names between the program and the host: the program holds them in code
// page 437, the host in UTF-8. A host name becomes a DOS name only when it
// is valid UTF-8 of characters CP437 has; a DOS name goes to the host as
// the UTF-8 of its characters.
#include <string>

#include "platform/cp437.h"
#include "platform/dos/dos_path.h"

namespace {

// One character of UTF-8 from `*p`, which moves past it; -1 for bytes that
// are no UTF-8 (a stray continuation, a truncated or overlong form, a
// surrogate, past U+10FFFF).
int32_t next_unicode(const unsigned char*& p) {
    unsigned char lead = *p++;
    if (lead < 0x80) return lead;
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0 || lead > 0xF4) return -1;
    int32_t u = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        if ((*p & 0xC0) != 0x80) return -1;
        u = u << 6 | (*p++ & 0x3F);
    }
    static const int32_t least[4] = {0, 0x80, 0x800, 0x10000};
    if (u < least[more] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return -1;
    return u;
}

// The small letters whose capitals CP437 has, and those capitals.
constexpr struct {
    uint8_t small, capital;
} letter_pairs[] = {
    {0x87, 0x80},   // ç Ç
    {0x81, 0x9A},   // ü Ü
    {0x82, 0x90},   // é É
    {0x84, 0x8E},   // ä Ä
    {0x86, 0x8F},   // å Å
    {0x91, 0x92},   // æ Æ
    {0x94, 0x99},   // ö Ö
    {0xA4, 0xA5},   // ñ Ñ
};

bool is_separator(char c) { return c == '/' || c == '\\'; }

}   // namespace

bool dos_name_from_host(const char* host, std::string* dos) {
    dos->clear();
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(host); *p;) {
        int32_t u = next_unicode(p);
        int code = u < 0 ? -1 : cp437_from_unicode(static_cast<uint32_t>(u));
        if (code < 0) return false;
        *dos += static_cast<char>(code);
    }
    return true;
}

bool dos_host_form(const std::string& name) {
    bool lacking = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name.c_str()); *p;) {
        int32_t u = next_unicode(p);
        if (u < 0) return false;
        if (cp437_from_unicode(static_cast<uint32_t>(u)) < 0) lacking = true;
    }
    return lacking;
}

std::string dos_name_to_host(const std::string& dos) {
    std::string host;
    for (unsigned char c : dos) {
        if (c < 0x80) {
            host += static_cast<char>(c);
            continue;
        }
        char utf8[4];
        host.append(utf8, static_cast<size_t>(cp437_utf8(c, utf8)));
    }
    return host;
}

uint8_t dos_fold(uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
    for (const auto& pair : letter_pairs)
        if (pair.small == c) return pair.capital;
    return c;
}

bool dos_same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (dos_fold(static_cast<uint8_t>(a[i])) != dos_fold(static_cast<uint8_t>(b[i]))) return false;
    return true;
}

std::string dos_text_from_host(const char* host) {
    std::string out, piece, dos;
    for (const char* p = host;; ++p) {
        if (*p && !is_separator(*p)) {
            piece += *p;
            continue;
        }
        out += dos_name_from_host(piece.c_str(), &dos) ? dos : piece;
        piece.clear();
        if (!*p) break;
        out += *p;
    }
    return out;
}
