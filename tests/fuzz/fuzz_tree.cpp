// A tree file read back and checked, whatever its bytes. Problems name
// lines of the file; a file with none is exactly what the writer writes
// (CR LF line ends aside); a sound structure is a tree of every node,
// placed in the pools and walked as the step view walks it.
#include <cstdio>
#include <cstring>
#include <string>

#include "src/compiler.h"
#include "src/model.h"
#include "src/treecheck.h"
#include "src/treefile.h"
#include "src/view.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

long CountLines(const uint8_t* data, size_t size)
{
    long lines = 0;
    for (size_t i = 0; i < size; i++)
        lines += data[i] == '\n';
    return lines + (size > 0 && data[size - 1] != '\n');
}

// The file the writer would write for what was read.
std::string Rewritten(const BSPTREEFILE_TYPE& tree)
{
    const std::string rule = "------------------------------\n";
    std::string text = "2D BSP Tree Version, 1\n" + rule + "Vertices section\n" + rule +
                       "# vertices:, " + std::to_string(tree.numvertices) + "\n";
    char line[200];
    for (int i = 0; i < tree.numvertices; i++) {
        FormatTreeVertexLine(&tree.pvertices[i], line, sizeof line);
        text += std::string(line) + "\n";
    }
    text += rule + "Nodes section\n" + rule + "# nodes:, " + std::to_string(tree.numnodes) + "\n";
    for (int i = 0; i < tree.numnodes; i++) {
        FormatTreeNodeLine(&tree.pnodes[i], line, sizeof line);
        text += std::string(line) + "\n";
    }
    return text + rule + "End of file\n" + rule;
}

std::string WithoutCarriageReturns(const uint8_t* data, size_t size)
{
    std::string text;
    for (size_t i = 0; i < size; i++)
        if (!(data[i] == '\r' && i + 1 < size && data[i + 1] == '\n'))
            text += static_cast<char>(data[i]);
    return text;
}

void CheckPlaced(const BSPTREEFILE_TYPE& tree)
{
    FUZZ_CHECK(PlaceBSPTree(&tree) == 1);
    FUZZ_CHECK(NumCompiledLinesegs == tree.numnodes && realnumvertices == tree.numvertices);
    for (int i = 0; i < NumCompiledLinesegs; i++) {
        double t0, t1;
        ClipSplitterLine(&pCompiledLinesegs[i], &ClipTop, &t0, &t1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    orvantis::fuzz::ResetModel();
    static char empty[1];
    char* buffer = size > 0 ? const_cast<char*>(reinterpret_cast<const char*>(data)) : empty;
    std::FILE* infile = fmemopen(buffer, size, "r");
    FUZZ_CHECK(infile != nullptr);
    BSPTREEFILE_TYPE tree;
    FUZZ_CHECK(ReadBSPTreeFile(infile, &tree) == TREEFILE_READ);
    std::fclose(infile);
    CheckBSPTree(&tree, 0);
    FUZZ_CHECK(!tree.outofmemory);

    long lines = CountLines(data, size);
    for (int i = 0; i < tree.numproblems; i++)
        FUZZ_CHECK(tree.pproblems[i].line >= 1 && tree.pproblems[i].line <= lines + 1);
    if (tree.numproblems == 0)
        FUZZ_CHECK(Rewritten(tree) == WithoutCarriageReturns(data, size));
    if (tree.structuresound) {
        TREESTATS_TYPE stats;
        MeasureBSPTree(&tree, &stats);
        FUZZ_CHECK(stats.nodes == tree.numnodes);
        FUZZ_CHECK(stats.frontnodes + stats.backnodes + 1 == stats.nodes);
        if (tree.verticesread && tree.numvertices + 5 <= 100000 && tree.numnodes <= 100000)
            CheckPlaced(tree);
    }
    FreeBSPTreeFile(&tree);
    return 0;
}

void DisplayMessageBox(const char* text)
{
    orvantis::fuzz::messages.push_back(text);
}
