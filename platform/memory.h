/* Memory for the pools and the compile's work arrays: zero-filled blocks
 * that last while the system compiles. The first blocks of a run share
 * one region of the process, which Linux backs with one huge page where
 * it can: a compile on the default pools then takes one page fault in
 * place of about a hundred and fifty, each costly on a virtual machine
 * (now and then the kernel takes a few milliseconds to find the huge
 * page). Blocks that do not fit come from the C library. */
#ifndef ORVANTIS_PLATFORM_MEMORY_H
#define ORVANTIS_PLATFORM_MEMORY_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A zero-filled block of size bytes, or NULL. */
void* AllocateWorkMemory(size_t size);

/* Gives back a block that AllocateWorkMemory made; NULL does nothing.
 * A block of the region stays the process's: the region serves only the
 * first two megabytes that a run asks for. */
void FreeWorkMemory(void* p);

#ifdef __cplusplus
}
#endif

#endif
