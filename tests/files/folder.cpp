/*
 * Gives each save test a folder of its own under /tmp, with helpers to fill it, inspect it and
 * save into it. SetUp creates the folder; TearDown searches it for leftover temporaries before
 * deleting it, so every test using the fixture makes that check.
 */
#include "tests/files/folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/save.h"

namespace orvantis::test {

void SaveTest::SetUp()
{
    char pattern[] = "/tmp/orvantis-save-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    // mkdtemp creates the folder with mode 0700, which would keep other users out.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
}

void SaveTest::TearDown()
{
    // A test may have taken permissions away; without them the search and the removal below could
    // not enter every subfolder.
    std::system(("chmod -R u+rwX '" + folder + "' 2>/dev/null").c_str());
    EXPECT_EQ(Temporaries(folder), std::vector<std::string>{});
    std::system(("rm -rf '" + folder + "'").c_str());
}

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode)
{
    // The unnamed stream is closed at the end of this statement, so the bytes are written before
    // the mode changes.
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct stat Stat(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

struct stat Lstat(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (it->path().filename().string().rfind(".orv-", 0) == 0) found.push_back(it->path().string());
    }
    return found;
}

int Save(const std::string& path, const std::string& data, std::string* reason)
{
    char text[256] = "";
    const int code = SaveFileSafely(path.c_str(), data.data(), data.size(), SAVE_TEXT, text, sizeof text);
    if (reason != nullptr) *reason = text;
    return code;
}

}  // namespace orvantis::test
