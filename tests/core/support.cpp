/*
 * Feeds line lists given as text through the project's reader, compiler and writer by way of
 * temporary streams, and records the messages shown meanwhile in one shared vector. The model is
 * global state: ResetModel clears it, LoadAndCompile fills and compiles it, and WrittenTree writes
 * out whatever it then holds.
 */
#include "tests/core/support.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "src/compiler.h"
#include "tests/common/model_reset.h"
#include "src/model.h"
#include "src/output.h"

namespace orvantis::test {

std::vector<std::string> messages;

void ResetModel()
{
    ASSERT_TRUE(ResetModelState());
    messages.clear();
}

int ReadText(const std::string& text)
{
    std::FILE* infile = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), infile);
    // Going from writing to reading on one stream needs a reposition, and the reader must start at
    // the first byte.
    std::rewind(infile);
    int outcome = ReadLineList(infile);
    std::fclose(infile);
    return outcome;
}

std::string LineList(const std::vector<VERTEX_TYPE>& vertices, const std::vector<Segment>& segments)
{
    std::ostringstream out;
    // Seventeen significant digits bring any finite double back unchanged from its decimal text.
    out.precision(17);
    for (const VERTEX_TYPE& v : vertices)
        out << v.x << ',' << v.y << ",\n";
    out << "2147483647,0,\n";
    for (const Segment& s : segments)
        out << s.start << ',' << s.end << ", " << s.top << ',' << s.bottom << ", " << s.color << '\n';
    out << "2147483647,0, 0,0, 0\n";
    return out.str();
}

LINESEG_TYPE* LoadAndCompile(const std::string& text)
{
    if (ReadText(text) != READ_LOADED)
        return nullptr;
    VisibleCompile = 0;
    return CompileLineList();
}

std::string WrittenTree()
{
    std::FILE* outfile = std::tmpfile();
    WriteBSPTree(outfile);
    std::string text;
    std::rewind(outfile);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, outfile)) > 0)
        text.append(buffer, n);
    std::fclose(outfile);
    return text;
}

std::string ReadFile(const std::string& path)
{
    // A file that can't be opened reads as an empty string, not as an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool FileExists(const std::string& path)
{
    // lstat doesn't follow links, so a symlink counts as existing even when its target is missing.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string SourcePath(const std::string& relative)
{
    return std::string(ORVANTIS_SOURCE_DIR) + "/" + relative;
}

}  // namespace orvantis::test

// The system's messages, recorded instead of shown.
void DisplayMessageBox(const char* text)
{
    orvantis::test::messages.push_back(text);
}
