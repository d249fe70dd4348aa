// The file-name prompt: the window "FNAME" with one field, its checks of
// the typed name, the pick list on F1, and the name operations.
#include <cstdio>
#include <cstring>

#include "app/converter.h"
#include "mxwin.h"
#include "platform/dos.h"
#include "platform/dos_crt.h"

char app_field_buf[app_field_size + 1];

namespace {

char app_ext_buf[8];
char app_base_buf[app_name_size];
// "Nonexistent filename: " and the longest completed name.
char app_missing_buf[sizeof "Nonexistent filename: " + app_name_size];
int guarded_input = -1;

// One for each mode; the same 39 positions of any character.
const char app_write_template[] = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
const char app_read_template[] = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
static_assert(sizeof app_write_template == 40 && sizeof app_read_template == 40);

void write_text(const char* text) {
    for (; *text != '\0'; ++text) dos_console_out(static_cast<uint8_t>(*text));
}

// The name is everything before the first blank of the working text, with
// "." and the default extension added when it has no '.'. false when the
// extension would not fit in the field: nothing is then changed.
bool complete_name(char* text) {
    bool has_dot = false;
    for (int i = 0; i <= app_field_size; ++i) {
        if (text[i] == '.') {
            has_dot = true;
        } else if (text[i] == ' ') {
            if (!has_dot) {
                size_t ext = strlen(app_ext_buf);
                if (i + 1 + ext > static_cast<size_t>(app_field_size)) return false;
                text[i] = '.';
                memcpy(text + i + 1, app_ext_buf, ext + 1);
            } else {
                text[i] = '\0';
            }
            app_upper(text);
            return true;
        }
    }
    // Not a blank in the field: a full field needs its '.' already.
    if (!has_dot) return false;
    app_upper(text);
    return true;
}

// The user goes on editing what the field shows: the end of the name
// tested becomes a blank again, so that nothing hides behind it.
uint16_t stay(char* field) {
    size_t end = strlen(field);
    if (end < static_cast<size_t>(app_field_size)) field[end] = ' ';
    return 0;
}

uint16_t refuse(char* field, const char* text) {
    app_err_box(text);
    cursor_show();
    return stay(field);
}

constexpr uint16_t accept = 0xFFFF;
const char too_long[] = "Filename too long.";
// A pipe, a device or a socket: never opened, since it could wait for ever.
const char not_a_file[] = "File is not a disk file.";

}   // namespace

void app_prompt_reset() {
    memset(app_field_buf, 0, sizeof app_field_buf);
    app_ext_buf[0] = '\0';
    app_base_buf[0] = '\0';
    app_missing_buf[0] = '\0';
    guarded_input = -1;
}

void app_guard_input(int handle) { guarded_input = handle; }

void app_upper(char* text) {
    for (; *text != '\0'; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

const char* app_base_name(const char* name) {
    snprintf(app_base_buf, sizeof app_base_buf, "%s", name);
    // Down to position 1: a name that starts with its '.' keeps it.
    for (size_t i = strlen(app_base_buf); i-- > 1;) {
        if (app_base_buf[i] == '.') {
            app_base_buf[i] = '\0';
            break;
        }
    }
    return app_base_buf;
}

uint16_t app_check_output(char* text, int) {
    if (!complete_name(text)) return refuse(text, too_long);
    if (dos_access(text, 2) == 0) {
        // Replacing the file being read would empty it before it is read.
        if (guarded_input != -1 && dos_same_file(text, guarded_input) == 1)
            return refuse(text, "Output file is the input file.");
        int yes = app_yes_no(0, "File already exists. Replace?");
        cursor_show();
        return yes ? accept : stay(text);
    }
    if (dos_errno == dos_enoent) return accept;
    if (dos_errno == dos_eacces) return refuse(text, "File does not have write access.");
    if (dos_errno == dos_enodev) return refuse(text, not_a_file);
    return refuse(text, app_write_error);
}

uint16_t app_check_input(char* text, int) {
    if (!complete_name(text)) return refuse(text, too_long);
    if (dos_access(text, 4) == 0) return accept;
    if (dos_errno == dos_enoent) {
        snprintf(app_missing_buf, sizeof app_missing_buf, "Nonexistent filename: %s", text);
        return refuse(text, app_missing_buf);
    }
    if (dos_errno == dos_eacces) return refuse(text, "File does not have read access.");
    if (dos_errno == dos_enodev) return refuse(text, not_a_file);
    return refuse(text, "File open error.");
}

int app_pick_file(char* text, int) {
    char pattern[sizeof "*." + sizeof app_ext_buf];
    snprintf(pattern, sizeof pattern, "*.%s", app_ext_buf);
    cursor_hide();
    const char* chosen = file_pick(40, 12, 2, 8, 0x70, 0x07, 1, pattern);
    // The user goes on editing the field.
    cursor_show();
    // Escape leaves the field as the user left it.
    if (chosen[0] == '\0') return 0;
    size_t length = strnlen(chosen, app_field_size);
    memcpy(text, chosen, length);
    // The name ends in a blank, as a typed one does.
    if (length < static_cast<size_t>(app_field_size)) text[length] = ' ';
    return 0;
}

const char* app_prompt_file(int mode, const char* ext, char* name, const char* prompt) {
    int handle = win_open("FNAME", 22, 1);
    if (handle == -1) {
        app_err_box("Window library cannot be found.");
        return nullptr;
    }
    int column = win_col(handle), row = win_row(handle);
    cursor_goto(column + 3, row + 1);
    write_text(prompt);

    // The default extension, when the name has none and there is room for it.
    size_t length = strlen(name);
    if (length != 0 && strchr(name, '.') == nullptr &&
        length + 1 + strlen(ext) <= static_cast<size_t>(app_field_size)) {
        snprintf(name + length, app_name_size - length, ".%s", ext);
        length = strlen(name);
    }
    snprintf(app_ext_buf, sizeof app_ext_buf, "%s", ext);
    if (length > static_cast<size_t>(app_field_size)) length = app_field_size;
    memcpy(app_field_buf, name, length);
    memset(app_field_buf + length, ' ', app_field_size - length);
    app_field_buf[app_field_size] = '\0';

    cursor_show();
    bool output = mode == 'w';
    fld_define(column + 3, row + 2, app_field_buf, 40, 0x07, output ? app_write_template : app_read_template,
               app_pick_file, output ? app_check_output : app_check_input);
    fld_read(0, 0);
    cursor_hide();
    if ((fld_last_key() & 0xFF) == 27) {
        win_close(handle, 23, 1);
        return nullptr;
    }
    snprintf(app_name_buf, app_name_size, "%s", app_field_buf);
    win_close(handle, 23, 1);
    return app_field_buf;
}
