// Whole compiles on pools large enough for whole maps: real maps, the
// map-like generated room lists of 10,000 to 100,000 segments and a real
// map tiled 2 by 2 to 8 by 8 (for the growth with the list's length),
// each on one thread and on all; and the plain-double model of the rule
// counted in full, beside the compile of the same map.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#ifdef __linux__
#include <sys/resource.h>
#endif

#include "bench/exhaustive_model.h"
#include "bench/linelists.h"
#include "src/compiler.h"
#include "src/linetest.h"
#include "src/model.h"
#include "src/selection.h"

void DisplayMessageBox(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
}

namespace {

// Pools sized to the list, as for the batch compiler's --pool auto: the
// compiled one twice the loaded one, doubled until the compile fits.
bool Load(const std::string& text)
{
    long vertices = 0, segments = 0;
    std::FILE* infile = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), infile);
    std::rewind(infile);
    CountLineListRecords(infile, &vertices, &segments);
    FreeWorkMemory(pvertexlist);
    FreeWorkMemory(plineseglist);
    FreeWorkMemory(pCompiledLinesegs);
    VertexPoolSize = (int)vertices + 5;
    LinesegPoolSize = (int)segments + 1;
    CompiledPoolSize = 2 * LinesegPoolSize;
    std::rewind(infile);
    int outcome = AllocatePools() ? ReadLineList(infile) : READ_FAILED;
    std::fclose(infile);
    while (outcome == READ_LOADED && CompileLineList() == nullptr)
        if (!ResizeCompiledPool(2 * CompiledPoolSize))
            return false;
    return outcome == READ_LOADED;
}

std::string ReadText(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string text;
    char buffer[65536];
    size_t n;
    while (f != nullptr && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    if (f != nullptr)
        std::fclose(f);
    return text;
}

// A real map from the shared data beside the project, or the project's
// own copy.
std::string MapText(const char* name)
{
    std::string text = ReadText(std::string(ORVANTIS_SOURCE_DIR) + "/../shared/data/" + name + ".lin");
    return text.empty() ? ReadText(std::string(ORVANTIS_SOURCE_DIR) + "/tests/data/freedoom/" + name + ".lin") : text;
}

// The process's peak resident memory so far, in MB: run one benchmark
// alone for its own.
double PeakMegabytes()
{
#ifdef __linux__
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        return usage.ru_maxrss / 1024.0;
#endif
    return 0.0;
}

// Records in the lists of the nodes at and below pnode, added to
// *precords: a node's list holds its subtree's records, so the total is
// the records partitioned over the whole compile, which the work of a
// compile follows. Returns the subtree's records.
long long ListRecordsBelow(const LINESEG_TYPE* pnode, long long* precords)
{
    if (pnode == nullptr)
        return 0;
    const long long below =
        1 + ListRecordsBelow(pnode->pfronttree, precords) + ListRecordsBelow(pnode->pbacktree, precords);
    *precords += below;
    return below;
}

int Jobs(long arg)
{
    int cores = (int)std::thread::hardware_concurrency();
    return arg > 0 ? (int)arg : (cores > 0 ? cores : 1);
}

void RunCompile(benchmark::State& state, const std::string& text, int jobs)
{
    if (!Load(text)) {
        state.SkipWithError("the line list did not load");
        return;
    }
    CompileJobs = jobs;
    for (auto _ : state) {
        LINESEG_TYPE* root = CompileLineList();
        benchmark::DoNotOptimize(root);
    }
    SelectionEntryChecks = SelectionLineTests = 0;
    CompileLineList();
    state.counters["segments"] = numlinesegs;
    state.counters["splits"] = CompileSplitCount();
    state.counters["depth"] = TreeDepth(&pCompiledLinesegs[0]);
    long long listrecords = 0;
    ListRecordsBelow(&pCompiledLinesegs[0], &listrecords);
    state.counters["list_records"] = (double)listrecords;
    state.counters["jobs"] = jobs;
    state.counters["entry_checks"] = (double)SelectionEntryChecks;
    state.counters["selection_line_tests"] = (double)SelectionLineTests;
    state.counters["peak_mb"] = PeakMegabytes();
    CompileJobs = 1;
}

void BM_Map(benchmark::State& state, const char* name)
{
    RunCompile(state, MapText(name), Jobs(state.range(0)));
}

void BM_ExhaustiveModel(benchmark::State& state, const char* name)
{
    if (!Load(MapText(name)) || !SmallIntegerModel) {
        state.SkipWithError("no map of small whole numbers");
        return;
    }
    orvantis::bench::ExhaustiveModel model;
    int nodes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(nodes = model.Compile());
    state.counters["segments"] = numlinesegs;
    state.counters["splits"] = nodes - numlinesegs;
    state.counters["depth"] = model.Depth();
}

void BM_Rooms(benchmark::State& state)
{
    RunCompile(state, orvantis::bench::RoomList((int)state.range(0), 7), Jobs(state.range(1)));
}

void BM_TiledE1M1(benchmark::State& state)
{
    RunCompile(state, orvantis::bench::Tiled(MapText("freedoom1-E1M1-full"), (int)state.range(0)),
               Jobs(state.range(1)));
}

// jobs: 1, and 0 for every core
void MapJobs(benchmark::internal::Benchmark* b)
{
    b->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK_CAPTURE(BM_ExhaustiveModel, E1M1, "freedoom1-E1M1-full")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Map, E1M1, "freedoom1-E1M1-full")->Apply(MapJobs);
BENCHMARK_CAPTURE(BM_ExhaustiveModel, MAP01_crop900, "freedoom2-MAP01-crop900")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Map, MAP01_crop900, "freedoom2-MAP01-crop900")->Apply(MapJobs);
BENCHMARK_CAPTURE(BM_Map, MAP20, "freedoom2-MAP20-full")->Apply(MapJobs);
BENCHMARK_CAPTURE(BM_Map, E1M5, "freedoom1-E1M5-full")->Apply(MapJobs);
BENCHMARK_CAPTURE(BM_Map, MAP12, "freedoom2-MAP12-full")->Apply(MapJobs);
BENCHMARK(BM_Rooms)
    ->ArgsProduct({{10000, 20000, 50000, 100000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledE1M1)->ArgsProduct({{1, 2, 3, 4, 6, 8}, {1, 0}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
