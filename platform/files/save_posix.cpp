// The safe save on POSIX systems (Linux).
//
// Every open of the target is a plain open of the path the user gave, so
// the kernel follows links and applies its own checks (permissions,
// fs.protected_symlinks, fs.protected_regular); nothing here resolves a
// link by hand. After that open, everything is done through descriptors:
// the target's, its folder's and the temporary file's. A name in the
// folder is used only once it has been seen to be the file opened, as
// another process may change the folder at any time.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/save.h"

namespace {

// What one step of a save gave: 0, or the errno of its failure.
struct Outcome {
    int code = SAVE_DONE;
    int error = 0;
};

Outcome failed(int code, int error) { return Outcome{code, error}; }

// The error of a save whose target or temporary file another process
// replaced while it was saved.
constexpr int kChanged = -1;

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now, so that a failed close is seen; 0 or the errno.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Signals that end a batch tool; held back while a temporary file exists
// or a file is written in place, so that the temporary is always removed
// and no file is left half-written before the process can go. SIGXFSZ
// too, though the size limit is checked before any write.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGINT);
        sigaddset(&held, SIGTERM);
        sigaddset(&held, SIGHUP);
        sigaddset(&held, SIGQUIT);
        sigaddset(&held, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &held, &old_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t old_;
};

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder of a target, for the *at calls. One that may be written and
// searched but not read is opened for its path alone, and then cannot be
// flushed.
class Folder {
public:
    explicit Folder(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        flushable_ = fd_.valid();
        if (!fd_.valid() && errno == EACCES) fd_.reset(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        error_ = fd_.valid() ? 0 : errno;
    }
    int get() const { return fd_.get(); }
    bool valid() const { return fd_.valid(); }
    int error() const { return error_; }
    // A rename done is kept whether or not the flush succeeds.
    void flush() const {
        if (flushable_) (void)fsync(fd_.get());
    }

private:
    Descriptor fd_;
    bool flushable_ = false;
    int error_ = 0;
};

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The name in the folder is, as a name and not a link, the file st.
int names_file(const Folder& folder, const std::string& name, const struct stat& st) {
    struct stat now;
    if (fstatat(folder.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? kChanged : errno;
    return same_file(now, st) ? 0 : kChanged;
}

// The process's umask, read without changing it where the kernel tells it.
mode_t current_umask() {
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[128];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status) != nullptr)
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask);
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

int write_all(int fd, const char* data, std::size_t size, bool positioned) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = positioned ? pwrite(fd, data + done, size - done, static_cast<off_t>(done))
                                     : write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// A file of size bytes within the process's file-size limit: a write
// past it would fail part-way, and SIGXFSZ would end the process.
int within_size_limit(std::size_t size) {
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return size > limit.rlim_cur ? EFBIG : 0;
}

// A name nobody can guess, so that nobody can prepare it: 64 random bits.
bool temporary_name(std::string& name) {
    unsigned char bits[8];
    std::size_t got = 0;
    while (got < sizeof bits) {
        const ssize_t n = getrandom(bits + got, sizeof bits - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    char text[32];
    std::snprintf(text, sizeof text, ".orv-%02x%02x%02x%02x%02x%02x%02x%02x.tmp", bits[0], bits[1], bits[2],
                  bits[3], bits[4], bits[5], bits[6], bits[7]);
    name = text;
    return true;
}

// The temporary file in a folder: created exclusively, never through a
// link, readable by its owner alone while it is written.
int create_temporary(int folder, std::string& name) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (!temporary_name(name)) return -1;
        const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The owner, group and mode the replacement takes from the file it
// replaces. An owner or group that cannot be kept drops the set-id bit
// that would otherwise pass to the new owner.
int take_identity(int fd, const struct stat& target) {
    if (fchown(fd, target.st_uid, target.st_gid) != 0) (void)fchown(fd, static_cast<uid_t>(-1), target.st_gid);
    struct stat now;
    if (fstat(fd, &now) != 0) return errno;
    mode_t mode = target.st_mode & 07777;
    if (now.st_uid != target.st_uid) mode &= ~static_cast<mode_t>(S_ISUID);
    if (now.st_gid != target.st_gid) mode &= ~static_cast<mode_t>(S_ISGID);
    return fchmod(fd, mode) == 0 ? 0 : errno;
}

struct Replacement {
    const char* data;
    std::size_t size;
    const struct stat* target;  // null for a new file
};

// Not a result of the save but of replace_by_rename: the target is to be
// written where it is, as the folder takes no new file or a new file
// cannot take the old one's name.
constexpr int kInPlace = -1;

// Making a file there failed as a folder that takes no new file fails.
bool takes_no_file(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT;
}

// Writes the temporary file and renames it over the name in the folder.
Outcome replace_by_rename(const Folder& folder, const std::string& name, const Replacement& r) {
    if (const int error = within_size_limit(r.size)) return failed(SAVE_WRITE_FAILED, error);

    SignalsHeld held;
    std::string temporary;
    Descriptor file(create_temporary(folder.get(), temporary));
    if (!file.valid()) return failed(takes_no_file(errno) ? kInPlace : SAVE_OPEN_FAILED, errno);
    struct stat made;
    int error = fstat(file.get(), &made) == 0 ? 0 : errno;
    if (error == 0) error = write_all(file.get(), r.data, r.size, false);
    if (error == 0)
        error = r.target != nullptr ? take_identity(file.get(), *r.target)
                                    : (fchmod(file.get(), 0666 & ~current_umask()) == 0 ? 0 : errno);
    if (error == 0 && fsync(file.get()) != 0) error = errno;
    if (error == 0) error = file.close();
    // Where the folder lets others rename over the temporary, what now
    // has its name may be theirs: neither renamed nor removed.
    if (error == 0) error = names_file(folder, temporary, made);
    if (error == kChanged) return failed(SAVE_WRITE_FAILED, error);
    if (error != 0) {
        unlinkat(folder.get(), temporary.c_str(), 0);
        return failed(SAVE_WRITE_FAILED, error);
    }
    if (renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
        error = errno;
        unlinkat(folder.get(), temporary.c_str(), 0);
        // In a sticky folder only the owner may rename over another
        // user's file; a mount point takes no rename. A plain open would
        // write either where it is.
        return failed(error == EPERM || error == EBUSY ? kInPlace : SAVE_WRITE_FAILED, error);
    }
    folder.flush();
    return Outcome{};
}

// Room for size bytes in an open regular file, taken before any byte of
// it changes, so that a full disk fails first.
int reserve(int fd, std::size_t size, const struct stat& st) {
    if (size == 0) return 0;
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    // A file system without fallocate: its free space must do.
    struct statvfs fs;
    if (fstatvfs(fd, &fs) != 0) return errno;
    const unsigned long long held = static_cast<unsigned long long>(st.st_blocks) * 512ULL;
    const unsigned long long free_bytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    return size <= held || size - held <= free_bytes ? 0 : ENOSPC;
}

// A regular file written where it is: a link stays a link, hard links stay.
Outcome write_in_place(int fd, const char* data, std::size_t size, const struct stat& st) {
    int error = within_size_limit(size);
    SignalsHeld held;
    if (error == 0) error = reserve(fd, size, st);
    if (error == 0) error = write_all(fd, data, size, true);
    if (error == 0 && ftruncate(fd, static_cast<off_t>(size)) != 0) error = errno;
    if (error == 0 && fsync(fd) != 0) error = errno;
    return error == 0 ? Outcome{} : failed(SAVE_WRITE_FAILED, error);
}

// A FIFO (opened only when it had a reader) or a device. A FIFO whose
// reader goes raises SIGPIPE, which would end the program: it is held in
// this thread during the write and taken back if the write raised it, so
// that the save fails instead.
Outcome write_stream(int fd, const char* data, std::size_t size) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    sigset_t pipe_signal, pending, old;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    const bool was_pending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &old);
    const int error = write_all(fd, data, size, false);
    if (error == EPIPE && !was_pending) {
        const timespec now{0, 0};
        while (sigtimedwait(&pipe_signal, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return error == 0 ? Outcome{} : failed(SAVE_WRITE_FAILED, error);
}

bool is_symlink(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

// Nothing is at the path, or a link that names nothing.
Outcome save_new(const std::string& path, const char* data, std::size_t size) {
    if (is_symlink(path.c_str())) {
        // The kernel creates the file the link names, as `echo >` would.
        Descriptor fd(open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
        if (!fd.valid()) return failed(SAVE_OPEN_FAILED, errno);
        struct stat st;
        if (fstat(fd.get(), &st) != 0) return failed(SAVE_OPEN_FAILED, errno);
        if (!S_ISREG(st.st_mode)) return write_stream(fd.get(), data, size);
        Outcome out = write_in_place(fd.get(), data, size, st);
        const int closed = fd.close();
        if (out.code == SAVE_DONE && closed != 0) out = failed(SAVE_WRITE_FAILED, closed);
        return out;
    }
    const Folder folder(folder_of(path));
    if (!folder.valid()) return failed(SAVE_OPEN_FAILED, folder.error());
    const Replacement r{data, size, nullptr};
    const Outcome out = replace_by_rename(folder, name_of(path), r);
    // A new file that cannot be made is a file that cannot be opened.
    return out.code == kInPlace ? failed(SAVE_OPEN_FAILED, out.error) : out;
}

Outcome save_existing(const std::string& path, int fd, const char* data, std::size_t size) {
    struct stat st;
    if (fstat(fd, &st) != 0) return failed(SAVE_OPEN_FAILED, errno);
    if (!S_ISREG(st.st_mode)) return write_stream(fd, data, size);
    const Folder folder(folder_of(path));
    if (!folder.valid()) return failed(SAVE_OPEN_FAILED, folder.error());
    const std::string name = name_of(path);
    struct stat at;
    if (fstatat(folder.get(), name.c_str(), &at, AT_SYMLINK_NOFOLLOW) != 0)
        return failed(SAVE_OPEN_FAILED, errno == ENOENT ? kChanged : errno);
    // A link stays a link and hard links stay: written in place.
    if (S_ISLNK(at.st_mode) || st.st_nlink > 1) return write_in_place(fd, data, size, st);
    // The name is replaced only while it is still the file opened.
    if (!same_file(at, st)) return failed(SAVE_OPEN_FAILED, kChanged);
    const Replacement r{data, size, &st};
    const Outcome out = replace_by_rename(folder, name, r);
    return out.code == kInPlace ? write_in_place(fd, data, size, st) : out;
}

Outcome save(const char* path, const char* data, std::size_t size) {
    if (path == nullptr || *path == '\0') return failed(SAVE_OPEN_FAILED, ENOENT);
    // The probe is the plain open of the path: it follows links as the
    // kernel does, refuses what the user may not write, and does not wait
    // for a FIFO's reader.
    Descriptor fd(open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        const int error = errno;
        if (error != ENOENT || path[std::strlen(path) - 1] == '/') return failed(SAVE_OPEN_FAILED, error);
        return save_new(path, data, size);
    }
    struct stat st;
    if (fstat(fd.get(), &st) != 0) return failed(SAVE_OPEN_FAILED, errno);
    if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) {
        // Opened again as a save opens it, creating it if need be, so that
        // the kernel's checks of such opens apply too: another user's file
        // or FIFO in a sticky folder (fs.protected_regular, _fifos).
        const int again = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        const int error = errno;
        fd.reset(again);
        if (!fd.valid()) return failed(SAVE_OPEN_FAILED, error);
    }
    Outcome out = save_existing(path, fd.get(), data, size);
    const int closed = fd.close();
    if (out.code == SAVE_DONE && closed != 0) out = failed(SAVE_WRITE_FAILED, closed);
    return out;
}

}  // namespace

extern "C" int SaveFileSafely(const char* path, const char* data, size_t size, int flags, char* reason,
                              size_t reasonsize) {
    (void)flags;  // POSIX text files end their lines as given
    const Outcome out = save(path, data, size);
    if (out.code != SAVE_DONE && reason != nullptr && reasonsize > 0)
        std::snprintf(reason, reasonsize, "%s",
                      out.error == kChanged ? "File changed while it was saved" : std::strerror(out.error));
    return out.code;
}
