// Between the parts of the C runtime's streams: the buffer's states and
// the moves between them.
#pragma once
#include <sys/types.h>
#include <cstddef>
#include <cstdint>

#include "platform/dos_crt.h"

// The buffer's first byte takes a pushed-back character; data starts after it.
inline uint8_t* crt_base(DosFile* f) { return f->buffer + 1; }

// Nothing waiting in either direction.
void crt_idle_pointers(DosFile* f);
// One of the runtime's streams, and open.
bool crt_usable(const DosFile* f);

// The host descriptor for files, the DOS handle services for devices.
ssize_t crt_raw_read(DosFile* f, uint8_t* data, size_t count);
bool crt_raw_write(DosFile* f, const uint8_t* data, size_t count);

bool crt_flush_output(DosFile* f);
void crt_give_back_input(DosFile* f);
bool crt_start_writing(DosFile* f);
size_t crt_refill(DosFile* f);
