// The converter's modules, as they call one another (and as tests and the
// batch converter reach them).
#pragma once
#include <cstdint>

struct DosFile;

// ---- Start-up and the window library path -----------------------------------
// Every name the program holds: a directory of up to 73 characters with "MX"
// and ".WLB" (wl_open's 79), or an accepted file name of the field's 66
// positions with room for an added extension.
constexpr int app_name_size = 80;
extern char app_name_buf[app_name_size];

// The installation directory (at most 73 characters with its final
// separator, so that it, "MX" and ".WLB" stay within wl_open's 79).
constexpr int app_dir_size = 74;
// The library path into `path` (app_name_size bytes): the installation
// directory and "MX". false when MELODAX is too long to name a library.
bool app_library_path(char* path);

// ---- Main window, main menu and conversion dispatch --------------------------
// One row of the conversion table.
struct AppConversion {
    const char* input_prompt;
    const char* input_ext;
    const char* input_mode;
    const char* output_prompt;
    const char* output_ext;
    const char* output_mode;
    const char* progress;
    const char* read_error;
    int values;     // in a record: 7 instrument, 6 page
    bool to_text;   // binary to ASCII
};
constexpr int app_conversion_count = 4;
extern const AppConversion app_conversions[app_conversion_count];

void app_main_window();

// ---- Record translation ----------------------------------------------------------
// How the translation tells its user of a failure: the program shows the
// text in the error window, the batch converter prints it.
using app_report_fn = void (*)(const char* text);
constexpr int app_record_max = 7;
// Where text to binary stopped on bad text, counted as a text editor
// counts: lines from 1, a CR LF or an LF ending one (a lone CR does not);
// columns from 1, a tab one column, a UTF-8 character one column.
enum class AppBadKind { none, not_a_number, out_of_range };
struct AppBadText {
    AppBadKind kind = AppBadKind::none;   // none: no bad text (a read error, say)
    long line = 0, column = 0;            // of the offending character, or of the number
    // not_a_number: the offending character as it stands (a UTF-8 character
    // whole; empty at the end of the text); out_of_range: the number as
    // written, its sign included. Its length, as a NUL byte may be the
    // character.
    char text[8] = {};
    int length = 0;
};
// Translates the open input into the open output until the input ends.
// 0 when it ended there; -1 when it stopped after reporting a read error,
// bad text or a write error. Only whole records are written (and a last
// one cut short by the end of the input): a stop leaves the output at the
// last good one. On bad text `bad`, when given, says where and why.
int app_translate(const AppConversion& conversion, DosFile* input, DosFile* output, app_report_fn report,
                  AppBadText* bad = nullptr);
extern const char app_write_error[];   // "File write error."
// The same translation with one record of memory, each value through the
// streams: the reference that app_translate's fast path must match.
int app_translate_plain(const AppConversion& conversion, DosFile* input, DosFile* output,
                        app_report_fn report, AppBadText* bad = nullptr);
// app_translate without its last flush: whole records straight between the
// two streams' buffers, every other record by the steps below.
int app_translate_fast(const AppConversion& conversion, DosFile* input, DosFile* output, app_report_fn report,
                       AppBadText* bad);
// The ways the fast path reads a line of text and writes a record's
// fields that this machine can run, the best first, nullptr-ended ("avx2",
// "sse2", "portable"). A test forces each in turn by name (nullptr: the
// best again); false for a name the machine cannot run.
const char* const* app_line_scanners();
bool app_force_line_scanner(const char* name);
// Where the text's reader stands: the line and column of the next
// character, and of the one read last (a character put back is counted
// back).
struct AppTextPlace {
    long line = 1, column = 1;
    long last_line = 1, last_column = 1;
    AppBadText* bad = nullptr;   // told where bad text stands, when given
};
// One record through the streams, and the indicators looked at after it:
// 1 to go on, 0 at the end of the input, -1 once a failure is reported.
int app_binary_record(const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report);
int app_text_record(const AppConversion& c, DosFile* input, DosFile* output, app_report_fn report,
                    AppTextPlace& place);

// ---- File-name prompt and validation -------------------------------------------
constexpr int app_field_size = 66;   // positions of the field text
extern char app_field_buf[app_field_size + 1];
// mode 'w': output file; anything else: input file. nullptr after Escape.
const char* app_prompt_file(int mode, const char* ext, char* name, const char* prompt);
const char* app_base_name(const char* name);
void app_upper(char* text);
uint16_t app_check_output(char* text, int field);
uint16_t app_check_input(char* text, int field);
int app_pick_file(char* text, int field);
// The DOS handle of the conversion's open input while its output is asked
// for (-1: none): the output check refuses to name that file.
void app_guard_input(int handle);

// ---- Message, question and error windows -------------------------------------------
extern uint16_t app_item_attr;
extern uint16_t app_bar_attr;
int app_centre(int handle, const char* text);
int app_msg_box(const char* text);
int app_yes_no(int def, const char* text);
void app_err_box(const char* text);
void snd_alert();
void snd_tone(uint16_t frequency, uint16_t ticks);

// ---- Resets of the modules, called by app_reset() ------------------------------------
void app_startup_reset();
void app_menu_reset();
void app_prompt_reset();
void app_dialog_reset();
