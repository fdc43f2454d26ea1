// The cost of the step view: one step at its heaviest, and a whole
// visible compile of a real map of nearly 900 walls on the headless front
// end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>

#include "platform/headless/headless.h"
#include "src/compiler.h"
#include "src/display.h"
#include "src/driver.h"
#include "src/model.h"
#include "tests/app/app_support.h"

namespace {

const char* const map_path = "tests/data/freedoom/freedoom2-MAP10-crop900.lin";

bool Ready(benchmark::State& state)
{
    if (StartApplication() && LoadLineList(map_path))
        return true;
    state.SkipWithError("start-up or the map failed");
    return false;
}

// The whole finished tree under the frame, the whole loaded list in red
// and the root as the splitter: more than any real step draws.
void BM_DrawHeaviestStep(benchmark::State& state)
{
    if (!Ready(state))
        return;
    LINESEG_TYPE* root = CompileTree(0);
    if (root == nullptr) {
        state.SkipWithError("the map did not compile");
        return;
    }
    // The tree does not use these links any more.
    for (int i = 0; i < numlinesegs; i++)
        pCompiledLinesegs[i].pnextlineseg = i + 1 < numlinesegs ? &pCompiledLinesegs[i + 1] : nullptr;
    SingleStep = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ShowSingleStepTree(&pCompiledLinesegs[0], root, &ClipTop));
    state.SetItemsProcessed(state.iterations());
    state.counters["nodes"] = NumCompiledLinesegs;
}
BENCHMARK(BM_DrawHeaviestStep)->Unit(benchmark::kMillisecond);

// The "&Visible Compile" command: every step drawn and copied to the
// window, one a node, then the final wait, which a key ends, and the
// repaint.
void BM_VisibleCompile(benchmark::State& state)
{
    if (!Ready(state))
        return;
    long long steps = 0;
    for (auto _ : state) {
        VisibleCompile = 1;
        CompileBSPTree();
        steps += NumCompiledLinesegs;
    }
    if (HaltCompile != 0 || ExitProgram != 0)
        state.SkipWithError("the compile did not end with its final key");
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VisibleCompile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A key for the final wait of every compile the benchmark runs.
    std::ostringstream keys;
    for (int i = 0; i < 100000; i++)
        keys << "key x\n";
    std::istringstream scenario(keys.str());
    std::FILE* transcript = std::fopen("/dev/null", "w");
    orvantis::headless::HeadlessFrontend frontend(orvantis::headless::parse_scenario(scenario, "bench"),
                                                  transcript, "");
    orvantis::platform::install_frontend(&frontend);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    orvantis::platform::install_frontend(nullptr);
    std::fclose(transcript);
    return 0;
}
