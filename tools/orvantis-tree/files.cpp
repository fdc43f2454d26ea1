/*
 * Reads tree files and line lists for the commands and prints on stderr what is wrong with them. A
 * tree file goes into its own TreeFile, where problems in the text are collected and not treated
 * as a failed read; ReadSound adds the structure check and turns the result into an exit code. A
 * line list goes into the model's shared pools, so a process works with one list at a time. The
 * list reader reports through DisplayMessageBox, which takes the list's name from g_list_name.
 */
#include "tools/orvantis-tree/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files/stream.h"
#include "src/model.h"
#include "src/treecheck.h"
#include "tools/orvantis-tree/commands.h"
#include "tools/common/printable.h"

namespace orvantis::tree {

namespace {

// The name of the line list being read, for the reader's messages.
std::string g_list_name;

// Prints two lines under the same name: what failed, then the system's reason for error.
void PrintReason(const std::string& name, const char* message, int error)
{
    std::fprintf(stderr, "%s: %s\n%s: %s\n", name.c_str(), message, name.c_str(), std::strerror(error));
}

}  // namespace

bool TreeFile::Read(const char* path)
{
    name_ = cli::Printable(path);
    files::Stream infile(std::fopen(path, "rb"));
    if (!infile) {
        PrintReason(name_, "Failed to open BSP tree file", errno);
        return false;
    }
    errno = 0;
    // Just a read error or lack of memory makes Read fail. Bad lines leave it true, so the caller
    // has to ask ReadsAsTree or HasProblems.
    int outcome = ReadBSPTreeFile(infile.get(), &file_);
    if (outcome == TREEFILE_READ_ERROR) {
        PrintReason(name_, "Failed to read BSP tree file", errno);
        return false;
    }
    if (outcome == TREEFILE_NO_MEMORY) {
        ReportOutOfMemory(name_);
        return false;
    }
    return true;
}

void TreeFile::PrintProblems() const
{
    // Sorts a copy, which leaves the file's own record as it was. The stable sort keeps problems
    // of one line in the order they were recorded.
    std::vector<TREEPROBLEM_TYPE> problems(file_.pproblems, file_.pproblems + file_.numproblems);
    std::stable_sort(problems.begin(), problems.end(),
                     [](const TREEPROBLEM_TYPE& a, const TREEPROBLEM_TYPE& b) { return a.line < b.line; });
    for (const TREEPROBLEM_TYPE& problem : problems) {
        char text[256];
        // The problem's text is itself the format string, so it must fit the type of its one
        // argument.
        std::snprintf(text, sizeof text, problem.text, problem.argument);
        std::fprintf(stderr, "%s:%ld: %s\n", name_.c_str(), problem.line, text);
    }
}

void ReportOutOfMemory(const std::string& name)
{
    std::fprintf(stderr, "%s: Out of memory\n", name.c_str());
}

namespace {

// No stream over the list read: memory, or on Windows a temporary file.
void ReportNoStream(const std::string& name)
{
    if (errno == ENOMEM)
        ReportOutOfMemory(name);
    else
        PrintReason(name, "Failed to read input line file", errno);
}

}  // namespace

bool LoadList(const char* path)
{
    // Set before anything can fail, since the messages here and in DisplayMessageBox use it.
    g_list_name = cli::Printable(path);
    files::Stream infile(std::fopen(path, "rb"));
    if (!infile) {
        PrintReason(g_list_name, "Failed to open input line file", errno);
        return false;
    }
    std::string text;
    char buffer[65536];
    std::size_t n;
    errno = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, infile.get())) > 0)
        text.append(buffer, n);
    // fread returns 0 both at the end and on an error; ferror tells them apart. EIO stands in when
    // the error set no errno.
    if (std::ferror(infile.get())) {
        PrintReason(g_list_name, "Failed to read input line file", errno != 0 ? errno : EIO);
        return false;
    }
    // Read twice from memory: once to count, once into pools of that size.
    long vertices = 0, segments = 0;
    {
        files::Stream counting = files::StreamOf(text);
        if (!counting) {
            ReportNoStream(g_list_name);
            return false;
        }
        CountLineListRecords(counting.get(), &vertices, &segments);
    }
    // Takes the larger of need and default, then keeps it between 1 and MAX_POOL_RECORDS. With a
    // default of 1000, a need of 10 gives 1000 and a need of 5000 gives 5000, if the cap allows
    // it.
    auto size = [](long needed, long least) {
        return static_cast<int>(std::clamp(std::max(needed, least), 1L, static_cast<long>(MAX_POOL_RECORDS)));
    };
    VertexPoolSize = size(vertices + 5, MAX_NUM_VERTICES);
    LinesegPoolSize = CompiledPoolSize = size(segments + 1, MAX_NUM_LINESEGS);
    // The pool sizes are set above because the pools are allocated here and filled by ReadLineList
    // below.
    if (!AllocatePools())
        return false;
    files::Stream reading = files::StreamOf(text);
    if (!reading) {
        ReportNoStream(g_list_name);
        return false;
    }
    return ReadLineList(reading.get()) == READ_LOADED;
}

int TreeFile::ReadSound(const char* path)
{
    if (!Read(path))
        return kUnreadable;
    // The lines must read before the structure is checked: a file that fails here is unreadable,
    // one that fails the next test is faulty.
    if (!ReadsAsTree()) {
        PrintProblems();
        return kUnreadable;
    }
    CheckTreeStructure(&file_);
    if (!file_.structuresound) {
        PrintProblems();
        return kFaulty;
    }
    return -1;
}

}  // namespace orvantis::tree

// The system's messages: those of the line-list reader name the list and
// the line.
void DisplayMessageBox(const char* text)
{
    // The line number means something just while a list is being read; at other times the text is
    // printed alone.
    if (ReadingLineFile)
        std::fprintf(stderr, "%s:%ld: %s\n", orvantis::tree::g_list_name.c_str(), LineFileLine, text);
    else
        std::fprintf(stderr, "%s\n", text);
}
