// The reader and the writer on real maps: a line list read from an open
// file into pools sized for it, its records counted as --pool auto counts
// them, and the tree file's text formed from its compiled tree.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "src/compiler.h"
#include "src/model.h"
#include "src/output.h"

void DisplayMessageBox(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
}

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenMap(const char* name)
{
    return File(std::fopen((std::string(ORVANTIS_SOURCE_DIR) + "/tests/data/freedoom/" + name).c_str(), "r"));
}

// Pools that hold the largest map, as --pool auto would size them for
// it, allocated once; then the map loaded.
bool LoadMap(std::FILE* f)
{
    static const bool pools = [] {
        File largest = OpenMap("freedoom2-MAP12-full.lin");
        long vertices = 0, segments = 0;
        if (largest == nullptr)
            return false;
        CountLineListRecords(largest.get(), &vertices, &segments);
        VertexPoolSize = static_cast<int>(vertices + 5);
        LinesegPoolSize = static_cast<int>(segments + 1);
        CompiledPoolSize = static_cast<int>(2 * segments);
        return AllocatePools() != 0;
    }();
    return pools && ReadLineList(f) == READ_LOADED;
}

void BM_ReadLineList(benchmark::State& state, const char* name)
{
    File f = OpenMap(name);
    if (f == nullptr || !LoadMap(f.get())) {
        state.SkipWithError("the map did not load");
        return;
    }
    for (auto _ : state) {
        std::rewind(f.get());
        benchmark::DoNotOptimize(ReadLineList(f.get()));
    }
    state.counters["segments"] = numlinesegs;
}

void BM_CountRecords(benchmark::State& state, const char* name)
{
    File f = OpenMap(name);
    if (f == nullptr) {
        state.SkipWithError("no map");
        return;
    }
    long vertices = 0, segments = 0;
    for (auto _ : state) {
        std::rewind(f.get());
        CountLineListRecords(f.get(), &vertices, &segments);
    }
    state.counters["segments"] = static_cast<double>(segments);
}

void BM_FormatTree(benchmark::State& state, const char* name)
{
    File f = OpenMap(name);
    if (f == nullptr || !LoadMap(f.get())) {
        state.SkipWithError("the map did not load");
        return;
    }
    // The compiled pool doubled until the tree fits, as --pool auto does.
    while (CompileLineList() == nullptr)
        if (!ResizeCompiledPool(2 * CompiledPoolSize)) {
            state.SkipWithError("no pool holds the tree");
            return;
        }
    size_t length = 0;
    for (auto _ : state) {
        char* text = FormatBSPTree(&length);
        benchmark::DoNotOptimize(text);
        FreeWorkMemory(text);
    }
    state.counters["nodes"] = NumCompiledLinesegs;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}

}  // namespace

BENCHMARK_CAPTURE(BM_ReadLineList, E2M4_crop900, "freedoom1-E2M4-crop900.lin");
BENCHMARK_CAPTURE(BM_CountRecords, E2M4_crop900, "freedoom1-E2M4-crop900.lin");
BENCHMARK_CAPTURE(BM_FormatTree, E2M4_crop900, "freedoom1-E2M4-crop900.lin");
BENCHMARK_CAPTURE(BM_ReadLineList, E1M1_full, "freedoom1-E1M1-full.lin");
BENCHMARK_CAPTURE(BM_FormatTree, E1M1_full, "freedoom1-E1M1-full.lin");
BENCHMARK_CAPTURE(BM_ReadLineList, MAP12_full, "freedoom2-MAP12-full.lin");
BENCHMARK_CAPTURE(BM_CountRecords, MAP12_full, "freedoom2-MAP12-full.lin");
BENCHMARK_CAPTURE(BM_FormatTree, MAP12_full, "freedoom2-MAP12-full.lin");

BENCHMARK_MAIN();
