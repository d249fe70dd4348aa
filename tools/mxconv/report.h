// mxconv's messages on standard error ("mxconv: " and the text), each line
// written at once (so that lines of parallel conversions never mix), and
// the progress line redrawn in place below them.
#pragma once
#include <cstdint>

// Where messages go: standard error, or -1 for nowhere.
void mx_report_to(int fd);
void mx_say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The progress line: on `fd` when it is a terminal and `shown` is true,
// once the work has run for a second; `total` bytes to do (0: unknown, no
// line).
void mx_progress_start(int fd, bool shown, uint64_t total);
// Whether a line may be drawn at all: without one nothing need be measured.
bool mx_progress_shown();
// `done` bytes so far: redrawn when a fifth of a second has passed.
void mx_progress_update(uint64_t done);
// The line taken away (at the end, and before any message).
void mx_progress_clear();
