/* The compile as the window runs it. */
#ifndef ORVANTIS_DRIVER_H
#define ORVANTIS_DRIVER_H

/* Runs one compile from the menu: the copy, the tree, the root into slot
 * 0, the outcome messages, the repaint, the menu and the final wait. */
void CompileBSPTree(void);

#endif
