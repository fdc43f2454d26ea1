// The model as start-up leaves it, for tests that load many line lists
// in one process.
#pragma once

namespace orvantis::test {

// Allocates the pools the first time, then zero-fills them and sets every
// count, bound and flag to its start-up value. false when the pools
// cannot be allocated.
bool ResetModelState();

}  // namespace orvantis::test
