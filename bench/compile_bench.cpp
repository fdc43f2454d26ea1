// The compile of generated line lists: random segments and pillar rooms
// of 250, 500 and 900 segments, plain (no display), as the batch
// compiler runs it. Counters: the line tests made, and the ratio of the
// tests that trying every pair in full would make.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/linelists.h"
#include "src/compiler.h"
#include "src/linetest.h"
#include "src/model.h"

// Times compiles of a line list held as text. Each compile benchmark builds or reads its text and
// hands it to RunCompile, which loads it through Load into the global pools, compiles it
// repeatedly under the timer, then once more for the counters. The load benchmark times Load
// alone.
void DisplayMessageBox(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
}

namespace {

bool Load(const std::string& text)
{
    // Runs on the first call only: later loads reuse the same pools, and a failed allocation makes
    // every later call return false too.
    static bool pools = AllocatePools() != 0;
    if (!pools)
        return false;
    std::FILE* infile = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), infile);
    // The write leaves the position at the end of the file, so without this the reader would find
    // nothing.
    std::rewind(infile);
    int outcome = ReadLineList(infile);
    std::fclose(infile);
    return outcome == READ_LOADED;
}

LINESEG_TYPE* Compile()
{
    return CompileLineList();
}

void RunCompile(benchmark::State& state, const std::string& text)
{
    if (!Load(text)) {
        state.SkipWithError("the line list did not load");
        return;
    }
    for (auto _ : state) {
        LINESEG_TYPE* root = Compile();
        benchmark::DoNotOptimize(root);
    }
    // Zeroed after the timed loop, so the counts cover just the one compile below, however many
    // iterations ran.
    LineTestCount = 0;
    SelectionPairCount = 0;
    if (Compile() == nullptr) {
        state.SkipWithError("the compile ran out of pool");
        return;
    }
    state.counters["segments"] = numlinesegs;
    state.counters["nodes"] = NumCompiledLinesegs;
    state.counters["line_tests"] = (double)LineTestCount;
    state.counters["full_pair_ratio"] = (double)SelectionPairCount / (double)LineTestCount;
}

void BM_CompileRandomSegments(benchmark::State& state)
{
    RunCompile(state, orvantis::bench::RandomSegments((int)state.range(0), 7));
}

// The argument is an upper bound: 250 gives (250 - 4) / 4 = 61 pillars, so 4 + 4 * 61 = 248
// segments, while 500 and 900 come out exact.
void BM_CompilePillarRoom(benchmark::State& state)
{
    RunCompile(state, orvantis::bench::PillarRoom((int)state.range(0), 7));
}

void BM_CompileFreedoomMap(benchmark::State& state, const char* name)
{
    std::FILE* f = std::fopen((std::string(ORVANTIS_SOURCE_DIR) + "/tests/data/freedoom/" + name).c_str(), "rb");
    std::string text;
    char buffer[4096];
    size_t n;
    // A file that did not open leaves text empty, and Load decides the outcome.
    while (f != nullptr && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    if (f != nullptr)
        std::fclose(f);
    RunCompile(state, text);
}

void BM_LoadPillarRoom(benchmark::State& state)
{
    // Generated once outside the loop, so the time covers writing the temporary file and reading
    // it back.
    std::string text = orvantis::bench::PillarRoom((int)state.range(0), 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(Load(text));
}

}  // namespace

BENCHMARK(BM_CompileRandomSegments)->Arg(250)->Arg(500)->Arg(900)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompilePillarRoom)->Arg(250)->Arg(500)->Arg(900)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompileFreedoomMap, E2M8, "freedoom1-E2M8-full.lin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompileFreedoomMap, MAP21, "freedoom2-MAP21-full.lin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompileFreedoomMap, MAP10, "freedoom2-MAP10-crop900.lin")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPillarRoom)->Arg(900)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
