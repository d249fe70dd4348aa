// DOS file services on the Linux file system.
#include "platform/dos.h"
#include "platform/dos_internal.h"

void dos_files_reset() {
}
