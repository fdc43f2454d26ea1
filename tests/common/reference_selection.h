// A model of splitter selection as it was before it kept lists of
// crossings: every candidate counts over a copy of the list, until its
// count reaches the best so far, starting at the record that stopped the
// last count, and a candidate whose whole segment was tried already in
// the list is skipped. The tests, the fuzz target and the benchmarks
// hold the compiler's choices against it.
#pragma once

#include <vector>

#include "src/main.h"

namespace orvantis::test {

// The record of the list that the model chooses.
LINESEG_TYPE* ReferenceSplitter(LINESEG_TYPE* plineseghead);

// The nodes whose splitter differed from the model's in the last
// compile run under CheckEveryChoice, by the order they were placed in.
struct ChoiceCheck {
    int nodes = 0;                  // nodes checked
    std::vector<int> mismatches;    // their numbers, 0 the root
};

// From Start to Stop, every node that selection places is held against
// the model's choice from the same list: the step hook of a visible
// compile sees each list before it is partitioned. Start makes the
// compile visible; Stop puts the flag and the hook back.
void StartCheckingChoices(ChoiceCheck* pcheck);
void StopCheckingChoices();

// Compiles the loaded list plainly, checking every choice. The root in
// slot 0, or null; the outcome in *pcheck.
LINESEG_TYPE* CompileCheckingEveryChoice(ChoiceCheck* pcheck);

}  // namespace orvantis::test
