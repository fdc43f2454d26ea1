/* The save command's dialog, around the tree writer. */
#ifndef ORVANTIS_SAVEFILE_H
#define ORVANTIS_SAVEFILE_H

/* The save command: the save dialog, then SaveBSPTreeFile. Returns 0 on
 * every path. */
int SaveLineFile(void);

#endif
