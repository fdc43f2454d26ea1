// A second process for the fault scripts, woken by inotify as names
// appear in a folder.
//
//   fault_watch swap FOLDER OWN-FOLDER VICTIM
//       as a hostile user: tries to open every temporary file of a save
//       (.orv-*) that appears in FOLDER, and renames a fresh symlink to
//       VICTIM, made in OWN-FOLDER, over every name that appears there,
//       until its input ends. Prints "ready" once watching, then
//       "seen N opened O swapped M".
//   fault_watch signal FOLDER SIGNAL PROGRAM [ARG]...
//       runs PROGRAM and sends it SIGNAL (INT, TERM, HUP or QUIT) as soon
//       as the temporary file of a save (.orv-*) appears in FOLDER. Prints
//       "status S" (the exit status, or 128 plus the signal that ended
//       it), then "during" if the temporary was still there once the
//       signal had been sent.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

// An inotify watch on a folder for the names that appear in it.
class Watch {
public:
    explicit Watch(const char* folder)
        : fd_(inotify_init1(IN_CLOEXEC)), folder_(open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        ok_ = fd_ >= 0 && folder_ >= 0 && inotify_add_watch(fd_, folder, IN_CREATE | IN_MOVED_TO) >= 0;
    }
    ~Watch() {
        if (fd_ >= 0) close(fd_);
        if (folder_ >= 0) close(folder_);
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    bool ok() const { return ok_; }
    int fd() const { return fd_; }
    int folder() const { return folder_; }
    // Hands each name of the events waiting to act.
    void drain(const std::function<void(const char*)>& act) const {
        alignas(inotify_event) char buffer[8192];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) act(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }

private:
    int fd_;
    int folder_;
    bool ok_ = false;
};

int swap(const char* folder, const std::string& own, const char* victim) {
    Watch watch(folder);
    if (!watch.ok()) {
        std::perror("fault_watch: watching");
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    long seen = 0, opened = 0, swapped = 0, made = 0;
    std::set<std::string> placed;  // its own links, which it sees arrive
    for (;;) {
        pollfd fds[2] = {{watch.fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[0].revents & POLLIN) {
            watch.drain([&](const char* name) {
                if (placed.erase(name) > 0) return;
                ++seen;
                if (std::strncmp(name, ".orv-", 5) == 0) {
                    const int fd = openat(watch.folder(), name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
                    if (fd >= 0) {
                        ++opened;
                        close(fd);
                    }
                }
                const std::string link = own + "/link-" + std::to_string(made++);
                if (symlink(victim, link.c_str()) != 0) return;
                if (renameat(AT_FDCWD, link.c_str(), watch.folder(), name) == 0) {
                    ++swapped;
                    placed.insert(name);
                } else {
                    unlink(link.c_str());
                }
            });
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char byte;
            if (read(STDIN_FILENO, &byte, 1) <= 0) break;
        }
    }
    std::printf("seen %ld opened %ld swapped %ld\n", seen, opened, swapped);
    return 0;
}

int signal_number(const char* name) {
    const struct {
        const char* name;
        int number;
    } known[] = {{"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}, {"QUIT", SIGQUIT}};
    for (const auto& k : known)
        if (std::strcmp(name, k.name) == 0) return k.number;
    return 0;
}

int signal_during_save(const char* folder, int number, char** program) {
    Watch watch(folder);
    if (!watch.ok()) {
        std::perror("fault_watch: watching");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        execv(program[0], program);
        std::_Exit(127);
    }
    bool sent = false, during = false;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, sent ? 0 : WNOHANG);
        if (done == child) break;
        pollfd fds = {watch.fd(), POLLIN, 0};
        if (poll(&fds, 1, 5) <= 0) continue;
        watch.drain([&](const char* name) {
            if (sent || std::strncmp(name, ".orv-", 5) != 0) return;
            kill(child, number);
            sent = true;
            struct stat st;
            during = fstatat(watch.folder(), name, &st, AT_SYMLINK_NOFOLLOW) == 0;
        });
    }
    std::printf("status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    if (during) std::printf("during\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "swap") == 0) return swap(argv[2], argv[3], argv[4]);
    if (argc >= 5 && std::strcmp(argv[1], "signal") == 0 && signal_number(argv[3]) != 0)
        return signal_during_save(argv[2], signal_number(argv[3]), argv + 4);
    std::fprintf(stderr,
                 "usage: fault_watch swap FOLDER OWN-FOLDER VICTIM\n"
                 "       fault_watch signal FOLDER INT|TERM|HUP|QUIT PROGRAM [ARG]...\n");
    return 64;
}
