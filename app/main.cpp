// The program users run: the converter on the emulated PC, in this terminal.
#include "app/app.h"
#include "platform/term/term_host.h"

int main() { return term_run(app_main); }
