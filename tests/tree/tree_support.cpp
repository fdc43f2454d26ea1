/*
 * Parses tree text through a temporary file, renders the problems recorded on it as strings, and
 * edits text by line to build damaged inputs. A test constructs a ReadTree, runs a check on its
 * file, then compares the result of Problems.
 */
#include "tests/tree/tree_support.h"

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

namespace orvantis::test {

ReadTree::ReadTree(const std::string& text)
{
    std::FILE* infile = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), infile);
    // Writing left the position at the end; the reader has to start from the first byte.
    std::rewind(infile);
    outcome = ReadBSPTreeFile(infile, &file);
    std::fclose(infile);
    EXPECT_EQ(outcome, TREEFILE_READ);
}

ReadTree::~ReadTree()
{
    FreeBSPTreeFile(&file);
}

std::vector<std::string> Problems(const BSPTREEFILE_TYPE& tree)
{
    std::vector<std::string> problems;
    for (int i = 0; i < tree.numproblems; i++) {
        char text[300];
        // The recorded text is itself a format string that takes the argument.
        std::snprintf(text, sizeof text, tree.pproblems[i].text, tree.pproblems[i].argument);
        problems.push_back(std::to_string(tree.pproblems[i].line) + ": " + text);
    }
    // Sorted as text, so "100: " comes before "20: ".
    std::sort(problems.begin(), problems.end());
    return problems;
}

std::string ReplaceLine(const std::string& text, int number, const std::string& line)
{
    size_t start = 0;
    for (int i = 1; i < number; i++)
        start = text.find('\n', start) + 1;
    size_t end = text.find('\n', start);
    return text.substr(0, start) + line + text.substr(end);
}

std::string KeepLines(const std::string& text, int keep)
{
    size_t end = 0;
    for (int i = 0; i < keep; i++)
        end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

}  // namespace orvantis::test
