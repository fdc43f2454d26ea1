/*
 * Runs line-list text through ReadLineList from a memory stream and stops the process when the
 * model it leaves breaks a rule. Control goes from LoadInput to ReadBytes, once or twice, and from
 * there to CheckAfterLoad, which turns to CheckLoaded only when the load succeeded. The messages
 * vector ties these together: its length before a read marks where that load's own messages begin.
 * ResetModel belongs before each input, since neither reading function clears the pools or the
 * messages.
 */
#include "tests/fuzz/fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "src/model.h"
#include "tests/common/model_reset.h"

namespace orvantis::fuzz {

std::vector<std::string> messages;

void Fail(const char* file, int line, const char* what)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    for (const std::string& m : messages)
        std::fprintf(stderr, "  message: %s\n", m.c_str());
    std::abort();
}

void ResetModel()
{
    // Messages go last, so a reset that fails still prints those of the input before.
    FUZZ_CHECK(orvantis::test::ResetModelState());
    messages.clear();
}

int ReadBytes(const uint8_t* data, size_t size)
{
    // fmemopen reads NUL bytes as data; an empty buffer is an empty file.
    static char empty[1];
    // The cast only satisfies fmemopen's signature: mode "r" never writes to the input.
    char* buffer = size > 0 ? const_cast<char*>(reinterpret_cast<const char*>(data)) : empty;
    std::FILE* infile = fmemopen(buffer, size, "r");
    FUZZ_CHECK(infile != nullptr);
    // Taken before the read, because on a second file the first one's messages are still in the
    // vector.
    size_t first_message = messages.size();
    int outcome = ReadLineList(infile);
    FUZZ_CHECK(std::fclose(infile) == 0);  // the reader leaves the stream open
    CheckAfterLoad(outcome, first_message);
    return outcome;
}

int LoadInput(const uint8_t* data, size_t size)
{
    // memchr needs a valid pointer even for a length of zero, so an empty input skips it.
    const void* nul = size > 0 ? std::memchr(data, 0, size) : nullptr;
    if (nul == nullptr)
        return ReadBytes(data, size);
    size_t first = static_cast<size_t>(static_cast<const uint8_t*>(nul) - data);
    ReadBytes(data, first);
    // Five bytes "ab", NUL, "cd" give first = 2, then a second file of 5 - 2 - 1 = 2 bytes from
    // offset 3. A NUL at the very end makes the second file empty; later NULs stay in it as data.
    // It is read even if the first load failed.
    return ReadBytes(data + first + 1, size - first - 1);
}

namespace {

const std::set<std::string> kLoadFailures = {
    "Too many vertices; emptying list",
    "Vertex list is empty",
    "Too many linesegs; emptying list",
    "Lineseg list is empty",
    "Number out of range; emptying list",
    "Segment refers to a missing vertex; emptying list",
    "Failed to read input line file",
};

void CheckLoaded()
{
    // With the four clip corners added, numvertices stays at or below MAX_NUM_VERTICES - 1.
    FUZZ_CHECK(realnumvertices >= 1 && realnumvertices <= MAX_NUM_VERTICES - 5);
    FUZZ_CHECK(numvertices == realnumvertices + 4);
    FUZZ_CHECK(numlinesegs >= 1 && numlinesegs <= MAX_NUM_LINESEGS - 1);

    // Bounds: the floor and ceiling of the extreme coordinates.
    double minx = INFINITY, maxx = -INFINITY, miny = INFINITY, maxy = -INFINITY;
    for (int i = 0; i < realnumvertices; i++) {
        const VERTEX_TYPE& v = pvertexlist[i];
        FUZZ_CHECK(std::isfinite(v.x) && std::fabs(v.x) <= 1e9);
        FUZZ_CHECK(std::isfinite(v.y) && std::fabs(v.y) <= 1e9);
        minx = std::fmin(minx, v.x);
        maxx = std::fmax(maxx, v.x);
        miny = std::fmin(miny, v.y);
        maxy = std::fmax(maxy, v.y);
    }
    // Coordinates from -2.5 to 3.2 must give -3 and 4. The casts fit an int because the loop has
    // already held every coordinate to 1e9.
    FUZZ_CHECK(lineListMinX == static_cast<int>(std::floor(minx)));
    FUZZ_CHECK(lineListMaxX == static_cast<int>(std::ceil(maxx)));
    FUZZ_CHECK(lineListMinY == static_cast<int>(std::floor(miny)));
    FUZZ_CHECK(lineListMaxY == static_cast<int>(std::ceil(maxy)));

    // The clip frame: four corners in order, around the bounds.
    FUZZ_CHECK(ClipTopLeftVertex == realnumvertices && ClipTopRightVertex == realnumvertices + 1 &&
               ClipBottomLeftVertex == realnumvertices + 2 && ClipBottomRightVertex == realnumvertices + 3);
    const VERTEX_TYPE& tl = pvertexlist[ClipTopLeftVertex];
    const VERTEX_TYPE& tr = pvertexlist[ClipTopRightVertex];
    const VERTEX_TYPE& bl = pvertexlist[ClipBottomLeftVertex];
    const VERTEX_TYPE& br = pvertexlist[ClipBottomRightVertex];
    FUZZ_CHECK(tl.x == bl.x && tr.x == br.x && tl.y == tr.y && bl.y == br.y);
    // Top is the smaller y here, so the top corners lie at or below the minimum.
    FUZZ_CHECK(tl.x <= lineListMinX && tr.x >= lineListMaxX && tl.y <= lineListMinY && bl.y >= lineListMaxY);

    // The loaded chain, in pool order, of whole segments between the
    // file's own vertices.
    for (int i = 0; i < numlinesegs; i++) {
        const LINESEG_TYPE& s = plineseglist[i];
        FUZZ_CHECK(s.pnextlineseg == (i + 1 < numlinesegs ? &plineseglist[i + 1] : nullptr));
        FUZZ_CHECK(s.startvertex >= 0 && s.startvertex < realnumvertices);
        FUZZ_CHECK(s.endvertex >= 0 && s.endvertex < realnumvertices);
        FUZZ_CHECK(s.tstart == 0.0 && s.tend == 1.0);
        FUZZ_CHECK(std::isfinite(s.walltop) && std::fabs(s.walltop) <= 1e9);
        FUZZ_CHECK(std::isfinite(s.wallbottom) && std::fabs(s.wallbottom) <= 1e9);
    }
}

}  // namespace

void CheckAfterLoad(int outcome, size_t first_message)
{
    FUZZ_CHECK(ReadingLineFile == 0);
    // Holds after a failed load too, where realnumvertices, unlike numvertices, need not be zero.
    FUZZ_CHECK(realnumvertices >= 0 && realnumvertices <= MAX_NUM_VERTICES - 5);
    // The loaded pool never gets children, whatever a load did.
    for (int i = 0; i < MAX_NUM_LINESEGS; i++)
        FUZZ_CHECK(plineseglist[i].pfronttree == nullptr && plineseglist[i].pbacktree == nullptr);
    if (outcome == READ_LOADED) {
        FUZZ_CHECK(messages.size() == first_message);
        CheckLoaded();
        return;
    }
    // A failed load shows one message and empties the model.
    FUZZ_CHECK(outcome == READ_FAILED);
    FUZZ_CHECK(messages.size() == first_message + 1);
    // The count just checked makes back() this load's own message.
    FUZZ_CHECK(kLoadFailures.count(messages.back()) == 1);
    FUZZ_CHECK(numvertices == 0 && numlinesegs == 0);
    FUZZ_CHECK(LineFileLine >= 1);
}

}  // namespace orvantis::fuzz
