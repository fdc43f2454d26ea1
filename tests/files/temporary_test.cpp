// The temporary file of a save, watched with inotify while it is written:
// readable by its owner alone until it is complete.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/save.h"
#include "tests/files/child.h"
#include "tests/files/folder.h"

namespace orvantis::test {
namespace {

struct Sighting {
    mode_t mode;
    off_t size;
};

// Stats every file made in folder as soon as it is made, until stop.
std::vector<Sighting> Watch(const std::string& folder, int events, const std::atomic<bool>& stop)
{
    std::vector<Sighting> seen;
    const int fd = ::inotify_init1(IN_CLOEXEC);
    if (fd < 0 || ::inotify_add_watch(fd, folder.c_str(), IN_CREATE) < 0) return seen;
    // The watch is in place: the save may start.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (::write(events, "", 1) != 1) return seen;
    alignas(inotify_event) char buffer[4096];
    while (!stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            struct stat st;
            if (event->len > 0 && ::fstatat(dir, event->name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                seen.push_back({st.st_mode & 07777, st.st_size});
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(dir);
    ::close(fd);
    return seen;
}

TEST_F(SaveTest, TemporaryIsTheOwnersAloneWhileItIsWritten)
{
    // Under umask 0 the tree becomes 0666 in the end: a temporary made
    // with the final mode would be seen world-writable mid-write.
    const std::string data(64 << 20, 'x');
    const std::string path = Path("tree.txt");
    std::vector<Sighting> mid_write;
    for (int attempt = 0; attempt < 5 && mid_write.empty(); ++attempt) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        std::atomic<bool> stop{false};
        std::vector<Sighting> seen;
        std::thread watcher([&] { seen = Watch(folder, ready[1], stop); });
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        const mode_t old = ::umask(0);
        const int code = Save(path, data);
        ::umask(old);
        stop = true;
        watcher.join();
        ::close(ready[0]);
        ::close(ready[1]);
        ASSERT_EQ(code, SAVE_DONE);
        ASSERT_EQ(Stat(path).st_mode & 07777, 0666u);
        for (const Sighting& s : seen)
            if (s.size < static_cast<off_t>(data.size())) mid_write.push_back(s);
    }
    if (mid_write.empty()) GTEST_SKIP() << "the temporary was never seen before it was complete";
    for (const Sighting& s : mid_write) EXPECT_EQ(s.mode, 0600u) << "at " << s.size << " bytes";
}

}  // namespace
}  // namespace orvantis::test
