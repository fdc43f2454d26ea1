/*
 * Clears the pools and scalars of the global model so that tests can share one process, and
 * snapshots that model as one byte string that two loads can be compared by. Reset comes first:
 * the snapshot reads through pool pointers that exist only once the pools are allocated.
 */
#include "tests/common/model_reset.h"

#include <cstring>

#include "src/model.h"

namespace orvantis::test {

bool ResetModelState()
{
    // Holds the outcome across calls: after a success the pools are only cleared, after a failure
    // the next call tries to allocate again.
    static bool allocated = false;
    if (!allocated && !(allocated = AllocatePools() == 1))
        return false;
    std::memset(pvertexlist, 0, (size_t)VertexPoolSize * sizeof(VERTEX_TYPE));
    std::memset(plineseglist, 0, (size_t)LinesegPoolSize * sizeof(LINESEG_TYPE));
    std::memset(pCompiledLinesegs, 0, (size_t)CompiledPoolSize * sizeof(LINESEG_TYPE));
    numvertices = realnumvertices = numlinesegs = NumCompiledLinesegs = 0;
    lineListMinX = lineListMaxX = lineListMinY = lineListMaxY = 0;
    ClipTopLeftVertex = ClipTopRightVertex = ClipBottomLeftVertex = ClipBottomRightVertex = 0;
    Compiling = HaltCompile = ExitProgram = VisibleCompile = SingleStep = 0;
    DoStep = 1;
    SmallIntegerModel = 0;
    return true;
}

std::string LoadedModelState(const std::vector<std::string>& messages)
{
    std::string state(reinterpret_cast<const char*>(pvertexlist), (size_t)VertexPoolSize * sizeof(VERTEX_TYPE));
    state.append(reinterpret_cast<const char*>(plineseglist), (size_t)LinesegPoolSize * sizeof(LINESEG_TYPE));
    // All widened to long, so the array has no padding and equal values give equal bytes.
    const long numbers[] = {numvertices,  realnumvertices, numlinesegs,       lineListMinX, lineListMaxX,
                            lineListMinY, lineListMaxY,    SmallIntegerModel, LineFileLine};
    state.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    for (const std::string& m : messages)
        state += m + "\n";
    return state;
}

}  // namespace orvantis::test
