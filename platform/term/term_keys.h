// Terminal input as BIOS key codes and mouse reports, decoded from the
// bytes the terminal sends: no terminal is needed to run it.
//
// An ESC opens a sequence (CSI, SS3, mouse report) or, followed at once by
// a letter, is Alt with that letter. An ESC that nothing follows within the
// escape time is the Escape key: the caller calls timeout() then.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TermEvent {
    enum class Kind : uint8_t {
        key,       // code: the BIOS key code
        refused,   // a character with no code in the PC's character set
        mouse,     // column, row, buttons, wheel
        focus_in,
        focus_out,
    };
    Kind kind = Kind::key;
    uint16_t code = 0;
    int column = 0, row = 0;
    uint16_t buttons = 0;
    int8_t wheel = 0;   // -1 a step up, 1 a step down
};

class TermDecoder {
public:
    // Off: an ESC followed by a character is Escape and that character,
    // never Alt (under GNU screen, which holds a lone ESC back until the
    // next key and sends both at once).
    void set_alt_by_escape(bool on) { alt_by_escape_ = on; }

    // A sequence this terminal's terminfo entry gives for a key; it wins over
    // the built-in meaning of the same bytes.
    void add_sequence(std::string_view bytes, uint16_t code);

    // Decodes `bytes` after whatever an earlier call left incomplete.
    void feed(std::string_view bytes, std::vector<TermEvent>& out);
    // An incomplete sequence waits for more bytes.
    bool pending() const { return !pending_.empty(); }
    // No more bytes came in time: what is pending means what it is alone.
    void timeout(std::vector<TermEvent>& out);

    // The mouse buttons held after the last report; a key or a focus-out
    // lets them go (a lost release must not hold them forever).
    uint16_t buttons() const { return held_; }

private:
    size_t decode_one(const uint8_t* p, size_t n, bool final, std::vector<TermEvent>& out);
    size_t decode_escape(const uint8_t* p, size_t n, bool final, std::vector<TermEvent>& out);
    size_t decode_csi(const uint8_t* p, size_t n, bool final, std::vector<TermEvent>& out);
    size_t decode_ss3(const uint8_t* p, size_t n, bool final, std::vector<TermEvent>& out);
    bool registered(const uint8_t* p, size_t length, std::vector<TermEvent>& out) const;
    void run(bool final, std::vector<TermEvent>& out);

    std::string pending_;
    uint16_t held_ = 0;
    bool alt_by_escape_ = true;
    std::vector<std::pair<std::string, uint16_t>> sequences_;
};

// GNU screen is the terminal: STY is set, or TERM is screen's outside tmux
// (tmux may call itself screen too).
bool term_under_screen(const char* sty, const char* term, const char* tmux);

// The key code of a typed Unicode character: its CP437 code with the scan
// code of the US keyboard, or -1 when CP437 has no such character.
int term_key_of_unicode(uint32_t unicode);
