/* The load command's open dialog, around the line-list reader. */
#ifndef ORVANTIS_LOADFILE_H
#define ORVANTIS_LOADFILE_H

/* Asks for a line-list file with the open dialog and reads it, showing
 * the dialog again after every failed attempt. 1 when a file was loaded
 * or the dialog was left; 0 when a string resource failed to load. */
int LoadLineFile(void);

#endif
