// The temporary file of a save, watched with inotify while it is written:
// readable by its owner alone until it is complete, and never renamed
// once another process has put something else in its place.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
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
    std::string name;
    mode_t mode;
    off_t size;
};

// Stats every file made in folder as soon as it is made, and hands its
// name to act, until stop.
std::vector<Sighting> Watch(const std::string& folder, int events, const std::atomic<bool>& stop,
                            const std::function<void(const std::string&)>& act)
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
            if (event->len > 0 && ::fstatat(dir, event->name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                seen.push_back({event->name, st.st_mode & 07777, st.st_size});
                act(event->name);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(dir);
    ::close(fd);
    return seen;
}

// Enough bytes that the watcher sees the temporary long before it is
// complete.
const std::string kLarge(64 << 20, 'x');

// Saves kLarge to path under umask 0 while the folder is watched.
struct Watched {
    int code;
    std::vector<Sighting> seen;
};

Watched SaveWatched(const std::string& folder, const std::string& path,
                    const std::function<void(const std::string&)>& act)
{
    Watched out{-1, {}};
    int ready[2];
    if (::pipe(ready) != 0) return out;
    std::atomic<bool> stop{false};
    std::thread watcher([&] { out.seen = Watch(folder, ready[1], stop, act); });
    char byte;
    if (::read(ready[0], &byte, 1) == 1) {
        const mode_t old = ::umask(0);
        out.code = Save(path, kLarge);
        ::umask(old);
    }
    stop = true;
    watcher.join();
    ::close(ready[0]);
    ::close(ready[1]);
    return out;
}

TEST_F(SaveTest, TemporaryIsTheOwnersAloneWhileItIsWritten)
{
    // Under umask 0 the tree becomes 0666 in the end: a temporary made
    // with the final mode would be seen world-writable mid-write.
    const std::string path = Path("tree.txt");
    std::vector<Sighting> mid_write;
    for (int attempt = 0; attempt < 5 && mid_write.empty(); ++attempt) {
        const Watched run = SaveWatched(folder, path, [](const std::string&) {});
        ASSERT_EQ(run.code, SAVE_DONE);
        ASSERT_EQ(Stat(path).st_mode & 07777, 0666u);
        for (const Sighting& s : run.seen)
            if (s.size < static_cast<off_t>(kLarge.size())) mid_write.push_back(s);
    }
    if (mid_write.empty()) GTEST_SKIP() << "the temporary was never seen before it was complete";
    for (const Sighting& s : mid_write) EXPECT_EQ(s.mode, 0600u) << "at " << s.size << " bytes";
}

TEST_F(SaveTest, TemporaryReplacedByAnotherIsNeitherRenamedNorRemoved)
{
    // As another user may in a folder that is not sticky: a link to a
    // file of ours is renamed over each new temporary.
    const std::string path = Path("tree.txt"), victim = Path("victim.txt");
    WriteFile(path, "old tree\n");
    WriteFile(victim, "victim\n", 0600);
    int swapped = 0;
    for (int attempt = 0; attempt < 5 && swapped == 0; ++attempt) {
        const Watched run = SaveWatched(folder, path, [&](const std::string& name) {
            if (name.rfind(".orv-", 0) != 0) return;
            const std::string link = Path("link"), temporary = Path(name);
            if (::symlink(victim.c_str(), link.c_str()) == 0 && ::rename(link.c_str(), temporary.c_str()) == 0)
                ++swapped;
        });
        if (swapped == 0) {
            ASSERT_EQ(run.code, SAVE_DONE);  // the save was done first
            WriteFile(path, "old tree\n");
            continue;
        }
        EXPECT_EQ(run.code, SAVE_WRITE_FAILED);
        EXPECT_FALSE(S_ISLNK(Lstat(path).st_mode));
        EXPECT_EQ(ReadFile(path), "old tree\n");
        EXPECT_EQ(ReadFile(victim), "victim\n");
        // The link is left where it was put, for its owner to remove.
        const std::vector<std::string> left = Temporaries(folder);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(S_ISLNK(Lstat(left[0]).st_mode));
        ::unlink(left[0].c_str());
    }
    if (swapped == 0) GTEST_SKIP() << "the save was always done before the temporary could be replaced";
}

}  // namespace
}  // namespace orvantis::test
