// The converter application.
#pragma once

// The program's entry (takes no arguments): returns the exit status.
int app_main();
// The application's own state back to how a run starts.
void app_reset();
