// What the core tests share: the messages the system showed, a model
// reset to the state after start-up, and line lists given as text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "src/main.h"

namespace orvantis::test {

// Every text passed to DisplayMessageBox since the last ResetModel.
extern std::vector<std::string> messages;

// Pools allocated once and zero-filled again, every count, bound and flag
// as after start-up, no messages.
void ResetModel();

// Reads text with ReadLineList; its outcome.
int ReadText(const std::string& text);

// A line list of the given vertices and segments (start, end, top, bottom,
// colour), with both end markers.
struct Segment {
    int start, end;
    double top, bottom;
    int color;
};
std::string LineList(const std::vector<VERTEX_TYPE>& vertices, const std::vector<Segment>& segments);

// Loads text and compiles it plainly as the batch compiler does; the
// root, or null.
LINESEG_TYPE* LoadAndCompile(const std::string& text);

// The tree file the writer makes of the model, as a string.
std::string WrittenTree();

// The contents of a file, and whether it exists.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// The project's source folder, for examples.
std::string SourcePath(const std::string& relative);

}  // namespace orvantis::test
