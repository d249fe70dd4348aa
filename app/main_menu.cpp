// The main window, the main menu and the dispatch of the four conversions.
#include <cstdio>
#include <cstring>

#include "app/converter.h"
#include "mxwin.h"
#include "platform/dos_crt.h"

namespace {

// Kept from one conversion to the next: the next prompt offers them.
char input_name[app_name_size];
char output_name[app_name_size];
// "Filename error: %s " with the longest name the prompt accepts.
char message[sizeof "Filename error: " + app_name_size + 1];

void copy_name(char* dest, const char* src) { snprintf(dest, app_name_size, "%s", src); }

void filename_error(const char* name) {
    snprintf(message, sizeof message, "Filename error: %s ", name);
    app_err_box(message);
}

void convert(const AppConversion& c) {
    const char* name = app_prompt_file('r', c.input_ext, input_name, c.input_prompt);
    if (name == nullptr) return;
    copy_name(input_name, name);
    DosFile* input = dos_fopen(input_name, c.input_mode);
    if (input == nullptr) {
        filename_error(input_name);
        return;
    }
    copy_name(output_name, app_base_name(input_name));
    app_guard_input(dos_fileno(input));
    name = app_prompt_file('w', c.output_ext, output_name, c.output_prompt);
    app_guard_input(-1);
    if (name == nullptr) {
        dos_fclose(input);
        return;
    }
    copy_name(output_name, name);
    DosFile* output = dos_fopen(output_name, c.output_mode);
    if (output == nullptr) {
        filename_error(output_name);
        dos_fclose(input);
        return;
    }
    if (dos_filelength(dos_fileno(input)) == -1) {
        app_err_box("File length error.");
        dos_fclose_abandon(output);
        dos_fcloseall();
        return;
    }
    int progress = app_msg_box(c.progress);
    int result = app_translate(c, input, output, app_err_box);
    if (progress != -1) win_close(progress, 23, 2);
    // A translation that stopped leaves an existing output as it was; a
    // good one is complete on the disk only once it is closed.
    if (result != 0)
        dos_fclose_abandon(output);
    else if (dos_fclose(output) != 0)
        app_err_box(app_write_error);
    dos_fcloseall();
}

void menu_loop(int column, int row) {
    int start_item = 0;
    for (;;) {
        int normal = scr_is_color() ? 0x17 : 0x70;
        int result =
            menu_select(column + 4, row + 6, column + 31, row + 9, start_item, normal, app_bar_attr, 1, 0);
        // A bar with nothing to select (or refused) leaves the old end code:
        // it counts as leaving the menu.
        if (result != 0) return;
        start_item = menu_item();
        int end = menu_end_key();
        mouse_wait_release();
        if (end == 1) return;
        if (end == 2 && start_item >= 0 && start_item < app_conversion_count)
            convert(app_conversions[start_item]);
    }
}

}   // namespace

void app_menu_reset() {
    input_name[0] = '\0';
    output_name[0] = '\0';
    message[0] = '\0';
}

void app_main_window() {
    input_name[0] = '\0';
    output_name[0] = '\0';
    cursor_hide();
    scr_clear();
    int handle = win_open("MX2ASC", 2, 1);
    if (handle == -1) {
        DosFile* out = dos_stdout();
        dos_fputs("\nWindow library cannot be found.\n", out);
        dos_fputs("\n", out);
        dos_fflush(out);
        cursor_show();
        return;
    }
    mouse_init();
    app_item_attr = scr_is_color() ? 0x71 : 0x70;
    app_bar_attr = 0x0F;
    menu_loop(win_col(handle), win_row(handle));
    win_close(handle, 23, 2);
    cursor_show();
}
