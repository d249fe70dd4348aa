// Between the parts of the emulated DOS: the machine's reset closes every
// handle, ends every search and forgets the disk transfer area.
#pragma once

void dos_files_reset();
