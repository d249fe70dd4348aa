// The application's state back to how a run starts.
#include "app/app.h"
#include "app/converter.h"

void app_reset() {
    app_startup_reset();
    app_menu_reset();
    app_prompt_reset();
    app_dialog_reset();
}
