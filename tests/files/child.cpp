/*
 * Forks a child that runs the given setup, saves, and hands the result back as its exit status,
 * which the parent waits for and decodes.
 */
#include "tests/files/child.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/save.h"

namespace orvantis::test {

void BecomeNobody()
{
    if (::geteuid() != 0) return;
    // The user id goes last, since giving it up takes away the right to change the groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        std::perror("becoming nobody");
        std::_Exit(100);
    }
}

int SaveInChild(const std::string& path, const std::string& data, const std::function<void()>& setup)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setup();
        std::_Exit(SaveFileSafely(path.c_str(), data.data(), data.size(), SAVE_TEXT, nullptr, 0));
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace orvantis::test
