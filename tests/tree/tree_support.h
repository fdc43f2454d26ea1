// What the tree tests share: tree files read from text, and their
// problems as "LINE: text".
#pragma once

#include <string>
#include <vector>

#include "src/treefile.h"

namespace orvantis::test {

// A tree file read from text, freed at the end of its scope.
struct ReadTree {
    explicit ReadTree(const std::string& text);
    ~ReadTree();
    ReadTree(const ReadTree&) = delete;
    ReadTree& operator=(const ReadTree&) = delete;
    BSPTREEFILE_TYPE file{};
    int outcome = 0;
};

// Every problem recorded, as "LINE: text" with its argument filled in,
// sorted.
std::vector<std::string> Problems(const BSPTREEFILE_TYPE& tree);

// text with its 1-based line number replaced (the line end stays), or
// cut after line `keep` lines.
std::string ReplaceLine(const std::string& text, int number, const std::string& line);
std::string KeepLines(const std::string& text, int keep);

}  // namespace orvantis::test
