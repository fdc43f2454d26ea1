/* Names for sample.rc. */
#ifndef SAMPLE_H
#define SAMPLE_H
#define IDM_FIRST 200
#define IDM_SECOND (0x2A)
#define CMD_OPEN 10
/* Refers to a name defined only below; resolves to 11. */
#define CMD_QUIT CMD_OPEN_ALIAS
#define CMD_OPEN_ALIAS 11
#define IDS_QUOTE 7
#endif
