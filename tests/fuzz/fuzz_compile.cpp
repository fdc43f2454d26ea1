// Load, plain compile and write of whatever loads. The compiled pool
// must hold a tree of every loaded segment's pieces, or the partial tree
// of an exhausted pool, and the written file must say what it holds.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "src/compiler.h"
#include "src/linetest.h"
#include "src/model.h"
#include "src/output.h"
#include "src/treecheck.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool InUse(const LINESEG_TYPE* p)
{
    return p >= pCompiledLinesegs && p < pCompiledLinesegs + NumCompiledLinesegs;
}

// Every node of the pool is reached once from the root in slot 0, and
// nothing links back to the root.
void CheckTreeShape()
{
    std::vector<int> reached(static_cast<size_t>(NumCompiledLinesegs), 0);
    std::vector<const LINESEG_TYPE*> pending = {&pCompiledLinesegs[0]};
    while (!pending.empty()) {
        const LINESEG_TYPE* p = pending.back();
        pending.pop_back();
        FUZZ_CHECK(reached[static_cast<size_t>(p - pCompiledLinesegs)]++ == 0);
        for (const LINESEG_TYPE* child : {p->pfronttree, p->pbacktree}) {
            if (child != nullptr) {
                FUZZ_CHECK(child != &pCompiledLinesegs[0]);
                pending.push_back(child);
            }
        }
    }
    for (int r : reached)
        FUZZ_CHECK(r == 1);
}

// What a piece carries from its segment, to group the pieces of equal
// segments.
using Origin = std::tuple<int, int, uint64_t, uint64_t, int>;

uint64_t Bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

Origin OriginOf(const LINESEG_TYPE& s)
{
    return {s.startvertex, s.endvertex, Bits(s.walltop), Bits(s.wallbottom), s.color};
}

// The pieces of the segments with one origin cut 0..1 into parts: as
// many start at 0 and end at 1 as there are such segments, and every
// inner cut ends one piece and starts another.
void CheckPieces()
{
    struct Cuts {
        int segments = 0, at_zero = 0, at_one = 0;
        std::multiset<double> starts, ends;
    };
    std::map<Origin, Cuts> origins;
    for (int i = 0; i < numlinesegs; i++)
        origins[OriginOf(plineseglist[i])].segments++;
    for (int i = 0; i < NumCompiledLinesegs; i++) {
        const LINESEG_TYPE& s = pCompiledLinesegs[i];
        FUZZ_CHECK(0.0 <= s.tstart && s.tstart < s.tend && s.tend <= 1.0);
        auto found = origins.find(OriginOf(s));
        FUZZ_CHECK(found != origins.end());
        Cuts& cuts = found->second;
        if (s.tstart == 0.0)
            cuts.at_zero++;
        else
            cuts.starts.insert(s.tstart);
        if (s.tend == 1.0)
            cuts.at_one++;
        else
            cuts.ends.insert(s.tend);
    }
    for (const auto& [origin, cuts] : origins) {
        FUZZ_CHECK(cuts.at_zero == cuts.segments && cuts.at_one == cuts.segments);
        FUZZ_CHECK(cuts.starts == cuts.ends);
    }
}

// The line test as every stored value is defined: one long double
// expression of stored doubles, rounded once. Whatever shortcut the
// compile takes must give these bits.
void CheckLineTest(const LINESEG_TYPE& splitter, const LINESEG_TYPE& record)
{
    using Wide = long double;
    const VERTEX_TYPE& S = pvertexlist[splitter.startvertex];
    const VERTEX_TYPE& E = pvertexlist[splitter.endvertex];
    const VERTEX_TYPE& P = pvertexlist[record.startvertex];
    const VERTEX_TYPE& Q = pvertexlist[record.endvertex];
    double nx = static_cast<double>(Wide(S.y) - Wide(E.y));
    double ny = static_cast<double>(-(Wide(S.x) - Wide(E.x)));
    double numer = static_cast<double>((Wide(P.x) - Wide(S.x)) * Wide(nx) + (Wide(P.y) - Wide(S.y)) * Wide(ny));
    double denom = static_cast<double>((-Wide(nx)) * (Wide(Q.x) - Wide(P.x)) + (-Wide(ny)) * (Wide(Q.y) - Wide(P.y)));
    LINETEST_TYPE test;
    LineTest(&splitter, &record, &test);
    FUZZ_CHECK(Bits(test.nx) == Bits(nx) && Bits(test.ny) == Bits(ny));
    FUZZ_CHECK(Bits(test.numer) == Bits(numer) && Bits(test.denom) == Bits(denom));
    SPLITLINE_TYPE line;
    SplitterLine(&splitter, &line);
    TestAgainstLine(&line, &record, &test);
    FUZZ_CHECK(Bits(test.numer) == Bits(numer) && Bits(test.denom) == Bits(denom));
}

// Each loaded segment against a few others as splitters.
void CheckLineTests()
{
    for (int i = 0; i < numlinesegs; i++)
        for (int k : {0, 1, 7}) {
            const LINESEG_TYPE& splitter = plineseglist[(i * 31 + k) % numlinesegs];
            CheckLineTest(splitter, plineseglist[i]);
        }
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    FUZZ_CHECK(start == text.size());  // the file ends with a newline
    return lines;
}

// A written value is v x 65536 + 0.5 with the fraction dropped toward
// zero: at most half a unit off when that sum is not negative, between
// half a unit and one and a half above it otherwise.
bool WrittenAs(long fixed, double v)
{
    long double scaled = static_cast<long double>(v) * 65536.0L;  // exact
    long double off = static_cast<long double>(fixed) - scaled;
    if (scaled >= -0.5L)
        return off > -0.5L && off <= 0.5L;
    return off >= 0.5L && off < 1.5L;
}

// The file lists every vertex of the file and every node, in slot order.
void CheckWritten(const std::string& text)
{
    const std::string rule(30, '-');
    std::vector<std::string> lines = Lines(text);
    size_t vertices = static_cast<size_t>(realnumvertices), nodes = static_cast<size_t>(NumCompiledLinesegs);
    FUZZ_CHECK(lines.size() == 12 + vertices + nodes);
    FUZZ_CHECK(lines[0] == "2D BSP Tree Version, 1" && lines[1] == rule && lines[2] == "Vertices section" &&
               lines[3] == rule);
    FUZZ_CHECK(lines[4] == "# vertices:, " + std::to_string(realnumvertices));
    for (size_t i = 0; i < vertices; i++) {
        long x, y;
        char tail;
        FUZZ_CHECK(std::sscanf(lines[5 + i].c_str(), "%ld,%ld%c", &x, &y, &tail) == 2);
        FUZZ_CHECK(WrittenAs(x, pvertexlist[i].x) && WrittenAs(y, pvertexlist[i].y));
    }
    size_t at = 5 + vertices;
    FUZZ_CHECK(lines[at] == rule && lines[at + 1] == "Nodes section" && lines[at + 2] == rule);
    FUZZ_CHECK(lines[at + 3] == "# nodes:, " + std::to_string(NumCompiledLinesegs));
    for (size_t i = 0; i < nodes; i++) {
        const LINESEG_TYPE& s = pCompiledLinesegs[i];
        int start, end, front, back, color;
        long top, bottom, t0, t1;
        char tail;
        FUZZ_CHECK(std::sscanf(lines[at + 4 + i].c_str(), "%d,%d, %ld,%ld, %ld,%ld, %d,%d, %d%c", &start, &end,
                               &top, &bottom, &t0, &t1, &front, &back, &color, &tail) == 9);
        FUZZ_CHECK(start == s.startvertex && end == s.endvertex && color == s.color);
        FUZZ_CHECK(WrittenAs(top, s.walltop) && WrittenAs(bottom, s.wallbottom) && WrittenAs(t0, s.tstart) && WrittenAs(t1, s.tend));
        FUZZ_CHECK(front == (s.pfronttree ? static_cast<int>(s.pfronttree - pCompiledLinesegs) : -1));
        FUZZ_CHECK(back == (s.pbacktree ? static_cast<int>(s.pbacktree - pCompiledLinesegs) : -1));
    }
    at += 4 + nodes;
    FUZZ_CHECK(lines[at] == rule && lines[at + 1] == "End of file" && lines[at + 2] == rule);
}

// The largest magnitude among the values the file would hold.
double LargestMagnitude()
{
    double largest = 0.0;
    for (int i = 0; i < realnumvertices; i++)
        largest = std::fmax(largest, std::fmax(std::fabs(pvertexlist[i].x), std::fabs(pvertexlist[i].y)));
    for (int i = 0; i < NumCompiledLinesegs; i++)
        largest = std::fmax(largest, std::fmax(std::fabs(pCompiledLinesegs[i].walltop),
                                               std::fabs(pCompiledLinesegs[i].wallbottom)));
    return largest;
}

std::string Write()
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* outfile = open_memstream(&buffer, &size);
    FUZZ_CHECK(outfile != nullptr);
    FUZZ_CHECK(WriteBSPTree(outfile) == 1);
    FUZZ_CHECK(std::fclose(outfile) == 0);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// The written file, read back, passes every check with the list that
// the model still holds.
void CheckReadBack(const std::string& text)
{
    std::FILE* infile = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    FUZZ_CHECK(infile != nullptr);
    BSPTREEFILE_TYPE tree;
    FUZZ_CHECK(ReadBSPTreeFile(infile, &tree) == TREEFILE_READ);
    std::fclose(infile);
    CheckBSPTree(&tree, 1);
    for (int i = 0; i < tree.numproblems; i++) {
        char text[256];
        std::snprintf(text, sizeof text, tree.pproblems[i].text, tree.pproblems[i].argument);
        std::fprintf(stderr, "written tree:%ld: %s\n", tree.pproblems[i].line, text);
    }
    FUZZ_CHECK(tree.numproblems == 0 && !tree.outofmemory);
    FreeBSPTreeFile(&tree);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using orvantis::fuzz::messages;
    orvantis::fuzz::ResetModel();
    if (orvantis::fuzz::LoadInput(data, size) != READ_LOADED)
        return 0;
    CheckLineTests();
    size_t first_message = messages.size();
    VisibleCompile = 0;
    LINESEG_TYPE* proot = CompileLineList();

    FUZZ_CHECK(NumCompiledLinesegs >= numlinesegs && NumCompiledLinesegs <= MAX_NUM_LINESEGS);
    for (int i = 0; i < NumCompiledLinesegs; i++) {
        const LINESEG_TYPE& s = pCompiledLinesegs[i];
        FUZZ_CHECK(s.pfronttree == nullptr || InUse(s.pfronttree));
        FUZZ_CHECK(s.pbacktree == nullptr || InUse(s.pbacktree));
        FUZZ_CHECK(s.startvertex >= 0 && s.startvertex < realnumvertices);
        FUZZ_CHECK(s.endvertex >= 0 && s.endvertex < realnumvertices);
    }
    if (proot == nullptr) {
        // A plain compile stops only when a split finds the pool full.
        FUZZ_CHECK(NumCompiledLinesegs == MAX_NUM_LINESEGS);
        FUZZ_CHECK(messages.size() == first_message + 1);
        FUZZ_CHECK(messages.back() == "Out of space for line segments; increase MAX_NUM_LINESEGS");
        return 0;
    }
    FUZZ_CHECK(messages.size() == first_message);
    FUZZ_CHECK(proot == &pCompiledLinesegs[0]);
    CheckTreeShape();
    // Each split adds one piece: the nodes are the loaded segments and
    // the pieces split off them.
    CheckPieces();
    // A tree refused for its values holds one past the 16.16 range.
    if (TreeFitsFixedPoint()) {
        std::string text = Write();
        CheckWritten(text);
        CheckReadBack(text);
    }
    else
        FUZZ_CHECK(LargestMagnitude() > 32767.0);
    return 0;
}

void DisplayMessageBox(const char* text)
{
    orvantis::fuzz::messages.push_back(text);
}
