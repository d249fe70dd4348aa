// The terminfo entry's key strings read with terminfo, by capability
// name, into the key decoder.
#include "platform/term/term_terminfo.h"

#include <cstring>

#include <unistd.h>

#include "platform/keys.h"
#include "platform/term/term_keys.h"

// Last: term.h defines capability names (tab, columns, buttons) as macros.
#include <curses.h>
#include <term.h>

namespace {
bool capability(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1); }

struct Named {
    const char* capability;
    uint16_t code;
};
constexpr Named named_keys[] = {
    {"kf1", key::f1},
    {"kf2", key::f2},
    {"kf3", key::f3},
    {"kf4", key::f4},
    {"kf5", key::f5},
    {"kf6", key::f6},
    {"kf7", key::f7},
    {"kf8", key::f8},
    {"kf9", key::f9},
    {"kf10", key::f10},
    {"khome", key::home},
    {"kend", key::end},
    {"kcuu1", key::up},
    {"kcud1", key::down},
    {"kcub1", key::left},
    {"kcuf1", key::right},
    {"kpp", key::page_up},
    {"knp", key::page_down},
    {"kich1", key::insert},
    {"kdch1", key::del},
    {"kcbt", 0x0F00},
    {"kLFT5", key::ctrl_left},
    {"kRIT5", key::ctrl_right},
    {"kEND5", key::ctrl_end},
    {"kHOM5", key::ctrl_home},
    {"kPRV5", key::ctrl_page_up},
    {"kNXT5", key::ctrl_page_down},
};
}   // namespace

void term_add_terminfo_keys(TermDecoder& decoder) {
    for (const Named& named : named_keys) {
        const char* bytes = tigetstr(named.capability);
        if (!capability(bytes)) continue;
        // Only what starts as a CSI or SS3 sequence: single bytes and
        // other forms keep their built-in meaning.
        if (std::strlen(bytes) >= 3 && bytes[0] == '\033' && (bytes[1] == '[' || bytes[1] == 'O'))
            decoder.add_sequence(bytes, named.code);
    }
}

bool term_has_colours() {
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return true;   // unknown: the start says so
    int colours = tigetnum("colors");
    bool result = colours >= 8 && (capability(tigetstr("setaf")) || capability(tigetstr("setf")));
    del_curterm(cur_term);
    return result;
}
