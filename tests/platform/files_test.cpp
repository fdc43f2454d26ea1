// The file services on POSIX, in a folder of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32.h"

namespace orvantis::test {
namespace {

// Checks the Windows file calls against a real POSIX file system, comparing returned paths,
// contents and permission bits. Each test works in a new directory of its own, and the helpers
// turn short names into absolute paths inside it. The umask belongs to the whole process, so it is
// fixed before a test and put back afterwards, when the directory is removed.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/orvantis-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The temporary folder may itself be reached through a link. Resolving it here lets tests
        // compare dir with full paths whose links were followed.
        char* real = realpath(pattern, nullptr);
        dir = real;
        std::free(real);
        old_umask = umask(022);
    }
    void TearDown() override {
        umask(old_umask);
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    // The temporary stream closes at the end of its statement, before chmod. Unlike creation,
    // chmod ignores the umask, so the mode is exact.
    void write(const std::string& name, const std::string& text, mode_t mode = 0644) const {
        std::ofstream(path(name)) << text;
        chmod(path(name).c_str(), mode);
    }

    static std::string read(const std::string& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Follows links, drops the file type bits and gives 0 when stat fails.
    static mode_t mode_of(const std::string& p) {
        struct stat st;
        return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    // Success returns the length without the terminator, but a short buffer returns the size
    // needed, so only n below the buffer size means a path was written.
    static std::string full(const std::string& p) {
        char buffer[4096];
        const DWORD n = GetFullPathNameA(p.c_str(), sizeof buffer, buffer, nullptr);
        return n > 0 && n < sizeof buffer ? std::string(buffer, n) : "";
    }

    std::string dir;
    mode_t old_umask = 0;
};

TEST_F(Files, AttributesFollowLinks) {
    write("plain", "x");
    mkdir(path("folder").c_str(), 0755);
    mkfifo(path("pipe").c_str(), 0644);
    symlink("plain", path("to-plain").c_str());
    symlink("folder", path("to-folder").c_str());
    symlink("nowhere", path("dangling").c_str());
    struct Case {
        std::string path;
        DWORD attributes;
    };
    const Case cases[] = {
        {path("plain"), FILE_ATTRIBUTE_NORMAL},     {path("folder"), FILE_ATTRIBUTE_DIRECTORY},
        {path("pipe"), FILE_ATTRIBUTE_DEVICE},      {"/dev/null", FILE_ATTRIBUTE_DEVICE},
        {path("to-plain"), FILE_ATTRIBUTE_NORMAL},  {path("to-folder"), FILE_ATTRIBUTE_DIRECTORY},
        {path("dangling"), INVALID_FILE_ATTRIBUTES}, {path("missing"), INVALID_FILE_ATTRIBUTES},
    };
    for (const Case& c : cases) EXPECT_EQ(GetFileAttributesA(c.path.c_str()), c.attributes) << c.path;
}

TEST_F(Files, FullPathsResolveLinksAndKeepAMissingName) {
    write("plain", "x");
    mkdir(path("folder").c_str(), 0755);
    symlink("folder", path("link").c_str());
    symlink("plain", path("to-plain").c_str());
    symlink("folder/later.txt", path("dangling").c_str());
    // Relative names depend on the process's working directory, so the test leaves it again before
    // TearDown deletes it.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    EXPECT_EQ(full("plain"), path("plain"));
    EXPECT_EQ(full("./link/../plain"), path("plain"));
    EXPECT_EQ(full("to-plain"), path("plain")) << "a save replaces the file, not the link";
    EXPECT_EQ(full("link/new.txt"), path("folder/new.txt"));
    // The target file does not exist but its folder does, so the link is still followed.
    EXPECT_EQ(full("dangling"), path("folder/later.txt"));
    EXPECT_EQ(full(path("none/deeper")), path("none/deeper"));

    char small[4];
    LPSTR part = nullptr;
    // This count includes the terminator, unlike the length returned on success.
    EXPECT_EQ(GetFullPathNameA("plain", sizeof small, small, &part), path("plain").size() + 1)
        << "too small a buffer gives the size it needs";
    char buffer[4096];
    ASSERT_GT(GetFullPathNameA("plain", sizeof buffer, buffer, &part), 0u);
    EXPECT_STREQ(part, "plain");
    EXPECT_EQ(chdir("/"), 0);
}

TEST_F(Files, TemporaryFilesAreNewEmptyAndUnique) {
    char first[MAX_PATH], second[MAX_PATH];
    ASSERT_NE(GetTempFileNameA(dir.c_str(), "orv", 0, first), 0u);
    ASSERT_NE(GetTempFileNameA(dir.c_str(), "orv", 0, second), 0u);
    EXPECT_STRNE(first, second);
    // Searching backwards from position 0 can match only there, which makes this a prefix test.
    EXPECT_EQ(std::string(first).rfind(dir + "/orv", 0), 0u);
    EXPECT_EQ(read(first), "");
    EXPECT_EQ(mode_of(first), 0644u) << "0666 less the umask";
    write("plain", "x");
    char none[MAX_PATH];
    EXPECT_EQ(GetTempFileNameA(path("missing").c_str(), "orv", 0, none), 0u);
    EXPECT_EQ(GetTempFileNameA(path("plain").c_str(), "orv", 0, none), 0u) << "a file is no folder";
}

TEST_F(Files, ReplacingKeepsTheTargetsPermissions) {
    write("new", "tree 2");
    write("old", "tree 1", 0600);
    EXPECT_FALSE(MoveFileExA(path("new").c_str(), path("old").c_str(), 0));
    EXPECT_EQ(read(path("old")), "tree 1");
    ASSERT_TRUE(MoveFileExA(path("new").c_str(), path("old").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(read(path("old")), "tree 2");
    // The moved file had 0644, so 0600 can only come from the replaced target.
    EXPECT_EQ(mode_of(path("old")), 0600u);
    EXPECT_EQ(GetFileAttributesA(path("new").c_str()), INVALID_FILE_ATTRIBUTES);

    ASSERT_TRUE(MoveFileExA(path("old").c_str(), path("fresh").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_TRUE(DeleteFileA(path("fresh").c_str()));
    EXPECT_FALSE(DeleteFileA(path("fresh").c_str()));
}

}  // namespace
}  // namespace orvantis::test
