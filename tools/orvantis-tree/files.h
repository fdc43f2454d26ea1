// Reading the files a command names: tree files, line lists, and the
// messages about them on stderr.
#pragma once

#include <string>

#include "src/treefile.h"

namespace orvantis::tree {

// A tree file read back, owning what the reader allocated.
class TreeFile {
public:
    TreeFile() = default;
    ~TreeFile() { FreeBSPTreeFile(&file_); }
    TreeFile(const TreeFile&) = delete;
    TreeFile& operator=(const TreeFile&) = delete;

    // Reads path. false, with the file's name and the system's reason on
    // stderr, when it cannot be opened or read.
    bool Read(const char* path);

    // Every problem recorded, by line, as "NAME:LINE: text" on stderr.
    void PrintProblems() const;

    // Reads path as a tree whose structure is sound, for the commands that
    // measure or draw it: -1 to go on, or the exit code, its problems
    // printed.
    int ReadSound(const char* path);

    // Whole and every line read as the writer writes it.
    bool ReadsAsTree() const { return file_.whole && file_.verticesread && file_.nodesread && !HasProblems(); }
    bool HasProblems() const { return file_.numproblems > 0; }

    BSPTREEFILE_TYPE& file() { return file_; }
    const BSPTREEFILE_TYPE& file() const { return file_; }
    const std::string& name() const { return name_; }

private:
    BSPTREEFILE_TYPE file_{};
    std::string name_;
};

// Loads a line list into the model, its pools sized from the list (at
// least the defaults). false when it cannot be read or does not load,
// with the reader's message on stderr as "NAME:LINE: text".
bool LoadList(const char* path);

// "NAME: Out of memory" on stderr.
void ReportOutOfMemory(const std::string& name);

}  // namespace orvantis::tree
