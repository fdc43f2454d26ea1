/* Identifiers of the menu, its commands and the string table. */
#ifndef ORVANTIS_RESOURCE_H
#define ORVANTIS_RESOURCE_H

#define IDR_MAINMENU 103

#define CMD_EXIT 1
#define CMD_LOAD 2
#define CMD_SAVE 3
#define CMD_COMPILE 4
#define CMD_VISIBLE_COMPILE 5
#define CMD_SINGLE_STEP_COMPILE 6
#define CMD_TERMINATE_COMPILE 7

#define IDS_LINE_FILTER 100
#define IDS_LINE_FILE 101
#define IDS_BSP_FILE 102

#endif
