/* The one safe save of every file that the system and its tools write:
 * a tree, a line list, a picture, a log. A regular or new target is
 * written to a temporary file beside it and renamed over it; a symbolic
 * link, a file with several hard links, a file whose folder takes no new
 * file, another user's file in a sticky folder, and a mount point are
 * written in place after the new length has been reserved; FIFOs and
 * devices are written in place. The target is opened as a plain open of
 * the path would be, so the kernel's own checks (permissions, protected
 * symlinks, regular files and FIFOs) apply. A target or temporary file
 * that another process replaces during the save fails it ("File changed
 * while it was saved") and is left as it is. */
#ifndef ORVANTIS_PLATFORM_SAVE_H
#define ORVANTIS_PLATFORM_SAVE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What a save gave */
enum {
    SAVE_DONE = 0,         /* the target holds the data */
    SAVE_OPEN_FAILED = 1,  /* the target could not be opened or made: unchanged */
    SAVE_WRITE_FAILED = 2  /* writing failed: a regular target is unchanged */
};

#define SAVE_BINARY 0
#define SAVE_TEXT 1 /* line ends become the platform's: CR LF on Windows */

/* Writes the size bytes of data to path. On failure, reason (when not
 * null) holds the operating system's reason, "Permission denied" say,
 * cut to reasonsize bytes with its terminator. */
int SaveFileSafely(const char* path, const char* data, size_t size, int flags, char* reason, size_t reasonsize);

#ifdef __cplusplus
}
#endif

#endif
