// SaveFileSafely on targets of every kind: what it gives, what the target
// holds after, and its mode, owner, inode and links.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/save.h"
#include "tests/files/child.h"
#include "tests/files/folder.h"

namespace orvantis::test {
namespace {

// 9 bytes against the 76 of kNew, so saving kNew over kOld grows a file and the reverse must cut
// one. Both stay below the 256-byte limit used in the last test.
const std::string kOld = "old tree\n";
const std::string kNew = "2D BSP Tree Version, 1\nlonger than the old tree, so that it needs more room\n";

// Inode numbers are unique only within one device, so both fields are compared. Writing in place
// keeps the pair. A file renamed over the old one existed beside it, so it cannot have the same
// pair.
bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

TEST_F(SaveTest, NewFileTakesItsModeFromTheUmask)
{
    // Run as nobody: root would pass where the temporary cannot be reopened.
    const struct {
        // Each expected mode is 0666 with the umask bits removed: 0277 clears the owner's write
        // bit and all of group and other, which leaves 0400. Masks 0222 and 0277 give a new file
        // that its own owner may not open for writing.
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {0222, 0444}, {0277, 0400}, {077, 0600}, {0, 0666}};
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    for (const auto& c : cases) {
        // The mask is printed in decimal, so 022 gives new-18.txt. A name of its own for each case
        // means that every save creates a file and none replaces an earlier one.
        const std::string path = Path("new-" + std::to_string(c.umask) + ".txt");
        EXPECT_EQ(SaveInChild(path, kNew, [&] {
                      BecomeNobody();
                      ::umask(c.umask);
                  }),
                  SAVE_DONE)
            << std::oct << c.umask;
        EXPECT_EQ(ReadFile(path), kNew) << std::oct << c.umask;
        EXPECT_EQ(Stat(path).st_mode & 07777, c.mode) << std::oct << c.umask;
    }
}

TEST_F(SaveTest, ReplacingKeepsModeOwnerAndGroup)
{
    const bool root = ::geteuid() == 0;
    // 04755 and 02750 carry the set-user-id and set-group-id bits, which a change of owner can
    // clear, so a save that restores the owner after the mode would lose them.
    std::vector<mode_t> modes = {0640, 0604, 04755, 02750};
    if (root) modes.push_back(0444);  // which root may write
    for (mode_t mode : modes) {
        const std::string path = Path("tree.txt");
        WriteFile(path, kOld, mode);
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);  // chown cleared the set-id bits
        }
        const struct stat before = Stat(path);
        ASSERT_EQ(Save(path, kNew), SAVE_DONE) << std::oct << mode;
        const struct stat after = Stat(path);
        EXPECT_EQ(ReadFile(path), kNew);
        EXPECT_EQ(after.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_FALSE(SameInode(before, after)) << "written in place, not replaced";
        // The next mode then starts from a file made afresh, not from one already given to nobody.
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }
}

TEST_F(SaveTest, AnOwnerThatCannotBeKeptTakesTheSetIdBitsAlong)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const std::string path = Path("tool");
    WriteFile(path, kOld, 06777);
    // The owner is neither root nor the user that saves. Nobody can write the file through its
    // 0777 bits and replace it in the open folder, but cannot give the new file back to this
    // owner.
    ASSERT_EQ(::chown(path.c_str(), kNobody - 1, kNobody - 1), 0);
    ASSERT_EQ(::chmod(path.c_str(), 06777), 0);  // chown cleared the bits
    EXPECT_EQ(SaveInChild(path, kNew, BecomeNobody), SAVE_DONE);
    const struct stat after = Stat(path);
    EXPECT_EQ(ReadFile(path), kNew);
    EXPECT_EQ(after.st_uid, kNobody);
    // 06777 without 06000 is 0777. Had the bits stayed, the program would now run with the rights
    // of nobody, a user who never set them.
    EXPECT_EQ(after.st_mode & 07777, 0777u);
}

TEST_F(SaveTest, HardLinksStayAndAllSeeTheNewBytes)
{
    const std::string path = Path("tree.txt"), other = Path("other-name.txt");
    WriteFile(path, kOld, 0640);
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    const struct stat before = Stat(path);
    ASSERT_EQ(Save(path, kNew), SAVE_DONE);
    const struct stat after = Stat(path);
    // Renaming a new file over one name would leave the other name on the old bytes with a link
    // count of 1, so a file with two links has to be written in place.
    EXPECT_TRUE(SameInode(before, after));
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(path), kNew);
    EXPECT_EQ(ReadFile(other), kNew);
    // Shorter again: the old tail goes.
    ASSERT_EQ(Save(other, kOld), SAVE_DONE);
    // Saved through one name and read through the other. Going from 76 bytes to 9 without
    // truncation would leave 67 bytes of the longer text behind.
    EXPECT_EQ(ReadFile(path), kOld);
}

TEST_F(SaveTest, SymlinkStaysALinkToTheFileItNames)
{
    ASSERT_EQ(::mkdir(Path("trees").c_str(), 0755), 0);
    const std::string real = Path("trees/real.txt"), link = Path("link.txt");
    WriteFile(real, kOld, 0600);
    // A relative link is resolved from the folder that holds the link, not from the working
    // directory of the process.
    ASSERT_EQ(::symlink("trees/real.txt", link.c_str()), 0);
    const struct stat before = Stat(real);
    ASSERT_EQ(Save(link, kNew), SAVE_DONE);
    EXPECT_TRUE(S_ISLNK(Lstat(link).st_mode));
    char text[64] = "";
    // readlink adds no terminating NUL. The array starts as zeros and its last byte is held back,
    // so the text is always terminated.
    ASSERT_GT(::readlink(link.c_str(), text, sizeof text - 1), 0);
    EXPECT_STREQ(text, "trees/real.txt");
    EXPECT_TRUE(SameInode(before, Stat(real)));
    EXPECT_EQ(Stat(real).st_mode & 07777, 0600u);
    EXPECT_EQ(ReadFile(real), kNew);
}

TEST_F(SaveTest, DanglingLinkMakesTheFileItNames)
{
    ASSERT_EQ(::mkdir(Path("trees").c_str(), 0755), 0);
    const std::string link = Path("link.txt");
    ASSERT_EQ(::symlink("trees/later.txt", link.c_str()), 0);
    EXPECT_EQ(SaveInChild(link, kNew, [] { ::umask(027); }), SAVE_DONE);
    EXPECT_TRUE(S_ISLNK(Lstat(link).st_mode));
    EXPECT_EQ(ReadFile(Path("trees/later.txt")), kNew);
    // The umask of 027 applies to the file made behind the link: 0666 without 027 is 0640.
    EXPECT_EQ(Stat(Path("trees/later.txt")).st_mode & 07777, 0640u);
}

// Targets that cannot be opened or written: the reason given, and the
// target as it was.
TEST_F(SaveTest, FailuresSayWhyAndChangeNothing)
{
    ASSERT_EQ(::symlink("loop-b", Path("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", Path("loop-b").c_str()), 0);
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(Path("trees").c_str(), 0755), 0);
    WriteFile(Path("trees/kept.txt"), kOld);
    // The reasons are the system's texts for ELOOP, ENXIO, EISDIR, ENOENT and ENOSPC, so they
    // depend on the C library's wording. Only /dev/full gets past opening: it accepts the open and
    // fails each write.
    const struct {
        std::string path;
        int code;
        const char* reason;
    } cases[] = {
        {Path("loop-a"), SAVE_OPEN_FAILED, "Too many levels of symbolic links"},
        {Path("fifo"), SAVE_OPEN_FAILED, "No such device or address"},  // no reader: at once
        {Path("trees"), SAVE_OPEN_FAILED, "Is a directory"},
        {Path("trees/"), SAVE_OPEN_FAILED, "Is a directory"},
        {Path("missing/tree.txt"), SAVE_OPEN_FAILED, "No such file or directory"},
        {Path("new.txt/"), SAVE_OPEN_FAILED, "No such file or directory"},
        {"", SAVE_OPEN_FAILED, "No such file or directory"},
        {"/dev/full", SAVE_WRITE_FAILED, "No space left on device"},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(Save(c.path, kNew, &reason), c.code) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
    }
    EXPECT_TRUE(S_ISLNK(Lstat(Path("loop-a")).st_mode));
    EXPECT_TRUE(S_ISFIFO(Lstat(Path("fifo")).st_mode));
    EXPECT_EQ(ReadFile(Path("trees/kept.txt")), kOld);
    // The trailing slash names a folder that does not exist; the save must not drop the slash and
    // create a plain file.
    EXPECT_NE(::access(Path("new.txt").c_str(), F_OK), 0);
    // When the test runs as root, a save that renamed a file over its target would replace the
    // device node itself.
    EXPECT_TRUE(S_ISCHR(Stat("/dev/full").st_mode));
}

TEST_F(SaveTest, FifoWithAReaderGetsTheBytes)
{
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Without O_NONBLOCK this open would wait for a writer, and the only writer is the save
    // further down in the same thread.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(Save(fifo, kNew), SAVE_DONE);
    // One byte more than was sent, so that anything extra in the pipe shows in the count read. The
    // 76 bytes fit in the pipe, which lets the save finish before anyone reads.
    std::string got(kNew.size() + 1, '\0');
    EXPECT_EQ(::read(reader, &got[0], got.size()), static_cast<ssize_t>(kNew.size()));
    got.resize(kNew.size());
    EXPECT_EQ(got, kNew);
    ::close(reader);
    EXPECT_TRUE(S_ISFIFO(Lstat(fifo).st_mode));
}

TEST_F(SaveTest, FifoWhoseReaderLeavesFailsToWriteAndTheProgramGoesOn)
{
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The reader goes once the pipe is full and the save waits on it.
    std::thread leaver([reader] {
        int held = 0;
        // FIONREAD gives the bytes waiting in the pipe. The loop ends once 4096 are held, or after
        // 10000 waits of a millisecond, so a save that never writes cannot hang the test.
        for (int i = 0; i < 10000 && (::ioctl(reader, FIONREAD, &held) != 0 || held < 4096); ++i)
            ::usleep(1000);
        ::usleep(20000);
        ::close(reader);
    });
    std::string reason;
    // 4 MiB is far more than a pipe holds by default, so the save is still writing when the reader
    // closes.
    const int code = Save(fifo, std::string(4 << 20, 'x'), &reason);
    leaver.join();
    // SIGPIPE would have ended this process.
    EXPECT_EQ(code, SAVE_WRITE_FAILED);
    EXPECT_EQ(reason, "Broken pipe");
    sigset_t pending;
    ASSERT_EQ(::sigpending(&pending), 0);
    // Blocking SIGPIPE during the write is not enough: a signal left pending would strike as soon
    // as it was unblocked.
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST_F(SaveTest, ReadOnlyTargetInAWritableFolderIsRefused)
{
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const std::string path = Path("tree.txt");
    // Renaming over a file needs rights on the folder only, so a replacement would succeed here.
    // The refusal has to come from the file's own mode.
    WriteFile(path, kOld, 0444);
    const struct stat before = Stat(path);
    EXPECT_EQ(SaveInChild(path, kNew, BecomeNobody), SAVE_OPEN_FAILED);
    EXPECT_EQ(ReadFile(path), kOld);
    EXPECT_TRUE(SameInode(before, Stat(path)));
}

TEST_F(SaveTest, WritableFileInAReadOnlyFolderIsWrittenInPlace)
{
    const std::string path = Path("tree.txt");
    WriteFile(path, kOld, 0666);
    // Done after the file is made, since no name can be added to the folder from here on. That
    // rules out a temporary, and leaves writing in place for the old file and failure for the new
    // one.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const struct stat before = Stat(path);
    EXPECT_EQ(SaveInChild(path, kNew, BecomeNobody), SAVE_DONE);
    EXPECT_EQ(SaveInChild(Path("new.txt"), kNew, BecomeNobody), SAVE_OPEN_FAILED);
    EXPECT_EQ(ReadFile(path), kNew);
    EXPECT_TRUE(SameInode(before, Stat(path)));
}

TEST_F(SaveTest, FolderThatMayBeWrittenButNotListed)
{
    const std::string old_path = Path("tree.txt"), new_path = Path("new.txt");
    WriteFile(old_path, kOld, 0666);
    // Write and search without read: names can be created and renamed, but opening the folder
    // itself for reading fails. The save must not depend on that open.
    ASSERT_EQ(::chmod(folder.c_str(), 0333), 0);
    const struct stat before = Stat(old_path);
    EXPECT_EQ(SaveInChild(new_path, kNew, [] {
                  BecomeNobody();
                  ::umask(022);
              }),
              SAVE_DONE);
    EXPECT_EQ(SaveInChild(old_path, kNew, BecomeNobody), SAVE_DONE);
    EXPECT_EQ(ReadFile(new_path), kNew);
    EXPECT_EQ(Stat(new_path).st_mode & 07777, 0644u);
    EXPECT_EQ(ReadFile(old_path), kNew);
    EXPECT_FALSE(SameInode(before, Stat(old_path))) << "written in place, not replaced";
}

TEST_F(SaveTest, FileOfAnotherUserInAStickyFolderIsWrittenInPlace)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    // With the sticky bit, only the owner of the file or of the folder, or root, may rename over
    // or remove an entry, though everyone may add one.
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    const std::string path = Path("tree.txt");
    WriteFile(path, kOld, 0666);
    ASSERT_EQ(::chown(path.c_str(), kNobody - 1, kNobody - 1), 0);
    const struct stat before = Stat(path);
    // Nobody may write the file but not rename over it.
    EXPECT_EQ(SaveInChild(path, kNew, BecomeNobody), SAVE_DONE);
    const struct stat after = Stat(path);
    EXPECT_EQ(ReadFile(path), kNew);
    EXPECT_TRUE(SameInode(before, after));
    EXPECT_EQ(after.st_uid, kNobody - 1);
}

// A file-size limit, with SIGXFSZ left to end the process as it does by
// default: the save fails before a byte changes and leaves no temporary.
TEST_F(SaveTest, FileSizeLimitLeavesTheOldBytes)
{
    ASSERT_EQ(::mkdir(Path("trees").c_str(), 0755), 0);
    WriteFile(Path("tree.txt"), kOld);
    WriteFile(Path("trees/real.txt"), kOld);
    WriteFile(Path("linked.txt"), kOld);
    ASSERT_EQ(::link(Path("linked.txt").c_str(), Path("trees/linked.txt").c_str()), 0);
    ASSERT_EQ(::symlink("trees/real.txt", Path("link.txt").c_str()), 0);
    const std::string big(512, 'x');
    const auto limited = [] {
        std::signal(SIGXFSZ, SIG_DFL);
        // Soft and hard limit in bytes: the 512 of big exceed it and the 76 of kNew do not. It is
        // set through the setup function so that it binds the saving process and not the test's
        // own.
        struct rlimit limit = {256, 256};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    // A plain file, one reached through a symlink and one with two hard links. The last two are
    // written in place, where truncating or writing first and failing later would lose the old
    // bytes.
    for (const char* name : {"tree.txt", "link.txt", "linked.txt"}) {
        EXPECT_EQ(SaveInChild(Path(name), big, limited), SAVE_WRITE_FAILED) << name;
        EXPECT_EQ(ReadFile(Path(name)), kOld) << name;
    }
    EXPECT_EQ(SaveInChild(Path("new.txt"), big, limited), SAVE_WRITE_FAILED);
    EXPECT_NE(::access(Path("new.txt").c_str(), F_OK), 0);
    // Within the limit, all is written.
    EXPECT_EQ(SaveInChild(Path("link.txt"), kNew, limited), SAVE_DONE);
    // The same link failed with big above, so this also shows that a failed save does not get in
    // the way of a later one.
    EXPECT_EQ(ReadFile(Path("trees/real.txt")), kNew);
}

}  // namespace
}  // namespace orvantis::test
