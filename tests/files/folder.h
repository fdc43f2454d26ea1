// A fresh folder for each case, the files in it, and the check that no
// temporary file of a save stays anywhere in it.
#ifndef ORVANTIS_TESTS_FILES_FOLDER_H
#define ORVANTIS_TESTS_FILES_FOLDER_H

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvantis::test {

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    std::string folder;  // mode 0755, so that nobody may enter it
};

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644);
std::string ReadFile(const std::string& path);
struct stat Stat(const std::string& path);
struct stat Lstat(const std::string& path);
// The names of the temporaries of saves anywhere under folder.
std::vector<std::string> Temporaries(const std::string& folder);
// SaveFileSafely in this process; reason, when given, gets its reason.
int Save(const std::string& path, const std::string& data, std::string* reason = nullptr);

}  // namespace orvantis::test

#endif
