/* Splitter selection: the record of a list whose line splits the fewest
 * records of the list, the first of equal ones. */
#ifndef ORVANTIS_SELECTION_H
#define ORVANTIS_SELECTION_H

#include "src/main.h"

/* The record of the list, never empty, whose line splits the fewest
 * records of the list; the one nearest the head among equal ones. */
LINESEG_TYPE* ChooseSplitter(LINESEG_TYPE* plineseghead);

/* Tells selection that partitioning split the record at position (from
 * 0, in list order) of the list it chose from last. */
void NoteSplit(int position);

/* Tells selection that partitioning sorted a list around psplitter, the
 * shorter of the two lists it made being pshorter. */
void NotePartition(const LINESEG_TYPE* psplitter, const LINESEG_TYPE* pshorter);

/* Entries of the lists of crossings that selection may keep per record
 * of the compiled pool; AllocateSelectionWork reserves room for them.
 * A segment whose list finds no room is counted over the list instead. */
extern int CrossingsPerRecord;

/* Entries that each walk of the hierarchy for a candidate's list of
 * crossings takes in, room allowing, before it stops at the count asked
 * for: the first walk, and each that goes on from where the last one
 * stopped when a later count needs more. ShortListFirstCrossings holds
 * in lists of fewer than 4096 records. */
extern int FirstCrossings;
extern int ShortListFirstCrossings;

/* 1 walks short lists four segments at a time where the processor has
 * AVX2; 0 keeps to two at a time, as every x86-64 processor can. */
extern int WalkFourAtATime;

/* 1 builds the hierarchy over the segments by the median of their
 * centres; 0 by halves of the file order, as when there is no memory
 * for sorting them, which culls less. */
extern int SortHierarchy;

/* Links that selection may keep per record to carry counts from a list
 * to the lists below it; AllocateSelectionWork reserves them. Where
 * they run out, a count holds for its own list only. */
extern int CountedLinksPerRecord;

/* The calling thread counts this many candidates of a list alone; the
 * rest of a longer list, up to CompileJobs threads together. */
extern int ParallelListLength;

/* Threads help only where the work left, in line tests and entries
 * looked at, comes to this much for each of them; 0 has all of them
 * help with every list beyond ParallelListLength. */
extern int ParallelWork;

/* Work that selection did in the compiles so far, for the benchmarks:
 * line tests of a record against a candidate's line, and entries of
 * lists of crossings looked at. */
extern unsigned long long SelectionLineTests;
extern unsigned long long SelectionEntryChecks;

#endif
