// Word moves: each runs a blank phase and a word phase of single steps.
#include "winlib/field/field_state.h"

namespace {

bool blank_or_literal(int pos) { return fld_is_literal(fld_cur(), pos) || fld_cur().text[pos] == ' '; }

// One position left, no skipping of literals; never below 0 or past the
// number of steps the move may take.
bool fld_step_left(int* steps) {
    if (*steps <= 0 || fld_state.cursor == 0) return false;
    --fld_state.cursor;
    --*steps;
    return true;
}

// Ends on the position after the blanks; true when position 0 was reached.
bool blank_phase_left(int* steps) {
    if (!fld_step_left(steps)) return fld_state.cursor == 0;
    while (fld_state.cursor > 0 && blank_or_literal(fld_state.cursor - 1))
        if (!fld_step_left(steps)) break;
    return fld_state.cursor == 0;
}

void word_phase_left(int* steps) {
    if (!fld_step_left(steps)) return;
    while (fld_state.cursor > 0 && !blank_or_literal(fld_state.cursor - 1))
        if (!fld_step_left(steps)) break;
}

// One position right; from the last position to position 0 and the next
// field, which ends the walk.
enum StepResult { stepped, stopped, ended };
StepResult fld_step_right(int* steps) {
    if (*steps <= 0) return stopped;
    --*steps;
    if (fld_state.cursor < fld_cur().length - 1) {
        ++fld_state.cursor;
        return stepped;
    }
    fld_state.cursor = 0;
    return fld_next_field_move() == fld_ended ? ended : stopped;
}

}   // namespace

FldOutcome fld_word_left() {
    if (fld_state.cursor == 0) {
        uint8_t field = fld_state.current;
        if (field == 0)
            fld_check();   // asked, but from the first field the input goes on
        else if (fld_left() == fld_end_input)
            return fld_end_input;
        if (fld_state.current == field) return fld_go_on;
        int steps = fld_state.cursor;
        if (fld_cur().text[fld_state.cursor] == ' ' && blank_phase_left(&steps)) return fld_go_on;
        word_phase_left(&steps);
        return fld_go_on;
    }
    int steps = fld_state.cursor;
    if (blank_or_literal(fld_state.cursor - 1) && blank_phase_left(&steps)) return fld_go_on;
    word_phase_left(&steps);
    return fld_go_on;
}

FldOutcome fld_word_right() {
    int steps = fld_cur().length - fld_state.cursor;
    bool in_word = !blank_or_literal(fld_state.cursor);
    for (;;) {
        StepResult s = fld_step_right(&steps);
        if (s == ended) return fld_end_input;
        if (s == stopped) return fld_go_on;   // position 0 of the next field, or of this one when refused
        bool on_blank = blank_or_literal(fld_state.cursor);
        if (in_word) {
            if (on_blank) in_word = false;   // on to the blank phase
        } else if (!on_blank) {
            return fld_go_on;   // the first character of the next word
        }
    }
}
