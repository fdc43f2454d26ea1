// The model as start-up leaves it, for tests that load many line lists
// in one process.
#pragma once

#include <string>
#include <vector>

namespace orvantis::test {

// Allocates the pools the first time, then zero-fills them and sets every
// count, bound and flag to its start-up value. false when the pools
// cannot be allocated.
bool ResetModelState();

// What loads left, as bytes: both pools whole, the counts, the bounds,
// the line of the last message, and the messages shown.
std::string LoadedModelState(const std::vector<std::string>& messages);

}  // namespace orvantis::test
