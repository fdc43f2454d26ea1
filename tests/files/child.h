// Saves made in a child process, so that a umask, a limit or a change of
// user stays there, and so that a signal that ends it is seen.
#ifndef ORVANTIS_TESTS_FILES_CHILD_H
#define ORVANTIS_TESTS_FILES_CHILD_H

#include <functional>
#include <string>

namespace orvantis::test {

// The user the unprivileged cases run as when the tests run as root.
constexpr unsigned kNobody = 65534;

// Becomes nobody when root; does nothing otherwise.
void BecomeNobody();

// SaveFileSafely(path, data) in a child after setup: its result, or
// 128 plus the signal that ended the child.
int SaveInChild(const std::string& path, const std::string& data, const std::function<void()>& setup);

}  // namespace orvantis::test

#endif
