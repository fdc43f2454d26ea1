#include "tools/orvantis-compile/run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/stream.h"
#include "src/compiler.h"
#include "src/model.h"
#include "src/output.h"
#include "tools/common/printable.h"
#include "tools/orvantis-compile/messages.h"
#include "tools/orvantis-compile/pictures.h"
#include "tools/orvantis-compile/progress.h"
#include "tools/common/same_file.h"

namespace orvantis::compile {

namespace {

const char kStdinName[] = "<stdin>";
const char kStdoutName[] = "<stdout>";

std::string InputName(const Options& options)
{
    return options.input == kStandardStream ? kStdinName : cli::Printable(options.input);
}

// Standard input is copied to a file of its own, so that it can be read
// twice: counted, then loaded. Without one it is read as it comes.
files::Stream OpenStandardInput()
{
    std::FILE* copy = std::tmpfile();
    if (copy == nullptr)
        return files::Stream(stdin);
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
        if (std::fwrite(buffer, 1, n, copy) != n)
            break;
    if (std::ferror(stdin) || std::ferror(copy)) {
        std::fclose(copy);
        return files::Stream(stdin);
    }
    std::rewind(copy);
    return files::Stream(copy);
}

files::Stream OpenInput(const Options& options, std::string& reason)
{
    if (options.input == kStandardStream)
        return OpenStandardInput();
    std::FILE* f = std::fopen(options.input.c_str(), "r");
    if (f == nullptr)
        reason = std::strerror(errno);
    return files::Stream(f);
}

bool Rewind(std::FILE* f)
{
    return f != stdin && std::fseek(f, 0, SEEK_SET) == 0;
}

struct RecordCount {
    long vertices = 0;
    long segments = 0;
};

RecordCount CountRecords(std::FILE* f)
{
    RecordCount count;
    CountLineListRecords(f, &count.vertices, &count.segments);
    return count;
}

int Clamped(long records)
{
    return static_cast<int>(std::min<long>(records, MAX_POOL_RECORDS));
}

// The pools a list of these records needs, never below the default. The
// compiled pool starts with room for half as many splits as segments: the
// Freedoom maps split at most a seventh of theirs and map-like room lists
// under a quarter, and the selection's work arrays grow with this pool.
void SizePoolsFor(const RecordCount& count)
{
    VertexPoolSize = Clamped(std::max<long>(MAX_NUM_VERTICES, count.vertices + 5));
    LinesegPoolSize = Clamped(std::max<long>(MAX_NUM_LINESEGS, count.segments + 1));
    CompiledPoolSize = Clamped(std::max<long>(LinesegPoolSize, count.segments + count.segments / 2));
}

void SizePools(const Options& options, std::FILE* input)
{
    if (options.pool > 0) {
        VertexPoolSize = LinesegPoolSize = CompiledPoolSize = options.pool;
    } else if (options.pool_auto && Rewind(input)) {
        SizePoolsFor(CountRecords(input));
        Rewind(input);
    }
}

bool DefaultPools(const Options& options)
{
    return options.pool == 0 && !options.pool_auto;
}

void SuggestAutoPool(const char* what)
{
    std::fprintf(stderr, "orvantis-compile: %s than the default pools of %d records hold; --pool auto sizes them to fit\n",
                 what, MAX_NUM_LINESEGS);
}

// After an overflow of the default pools: the hint, when the list itself
// is larger (a line of text overflows them too, and is no such case).
void HintAfterOverflow(const Options& options, std::FILE* input)
{
    const std::string& last = LastMessage();
    if (!DefaultPools(options) ||
        (last != "Too many vertices; emptying list" && last != "Too many linesegs; emptying list"))
        return;
    if (!Rewind(input))
        return;
    const RecordCount count = CountRecords(input);
    if (count.vertices > VertexPoolSize - 5 || count.segments > LinesegPoolSize - 1)
        SuggestAutoPool("the list has more vertices or segments");
}

// Why the last read failed, asked of the stream once more.
std::string ReadFailure(std::FILE* input)
{
    std::clearerr(input);
    errno = 0;
    std::getc(input);
    return errno != 0 ? std::strerror(errno) : "";
}

int Load(const Options& options, std::FILE* input)
{
    SetMessageSource(InputName(options));
    const int outcome = ReadLineList(input);
    if (outcome == READ_LOADED)
        return kWritten;
    if (LastMessage() == "Failed to read input line file")
        PrintReason(InputName(options), ReadFailure(input));
    HintAfterOverflow(options, input);
    return kLoadFailed;
}

LINESEG_TYPE* CompileOnce(const Options& options)
{
    ProgressDisplay progress(!options.quiet);
    return CompileLineList();
}

// A plain compile; with --pool auto, again with twice the compiled pool
// each time the pool runs out, its message then held back.
int Compile(const Options& options)
{
    VisibleCompile = 0;
    for (;;) {
        if (options.pool_auto)
            HoldMessages();
        if (CompileOnce(options) != nullptr) {
            ReleaseMessages();
            if (!options.quiet)
                ShowCompileSuccess();
            return kWritten;
        }
        if (options.pool_auto && CompiledPoolSize < MAX_POOL_RECORDS) {
            DropMessages();
            if (ResizeCompiledPool(static_cast<int>(std::min<long>(2L * CompiledPoolSize, MAX_POOL_RECORDS))))
                continue;
            return kCompileFailed;
        }
        ReleaseMessages();
        ShowCompileFailure();
        if (DefaultPools(options))
            SuggestAutoPool("the tree has more nodes");
        return kCompileFailed;
    }
}

int SaveToStdout()
{
    if (!TreeFitsFixedPoint()) {
        DisplayMessageBox("Value out of 16.16 range; BSP tree not saved");
        return kSaveFailed;
    }
    errno = 0;
    if (!WriteBSPTree(stdout) || std::fflush(stdout) != 0) {
        const std::string reason = errno != 0 ? std::strerror(errno) : "";
        DisplayMessageBox("Failed to write output BSP file");
        PrintReason(kStdoutName, reason);
        return kSaveFailed;
    }
    return kWritten;
}

int Save(const Options& options)
{
    if (options.output == kStandardStream)
        return SaveToStdout();
    char reason[256] = "";
    if (SaveBSPTreeFile(options.output.c_str(), reason, sizeof reason))
        return kWritten;
    PrintReason(cli::Printable(options.output), reason);
    return kSaveFailed;
}

int PrintStats(double compile_ms)
{
    errno = 0;
    std::printf("segments: %d\n", numlinesegs);
    std::printf("vertices: %d\n", realnumvertices);
    std::printf("nodes: %d\n", NumCompiledLinesegs);
    std::printf("splits: %d\n", CompileSplitCount());
    std::printf("depth: %d\n", TreeDepth(&pCompiledLinesegs[0]));
    std::printf("compile time: %.3f ms\n", compile_ms);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return kWritten;
    const std::string reason = errno != 0 ? std::strerror(errno) : "";
    std::fputs("Failed to write statistics\n", stderr);
    PrintReason(kStdoutName, reason);
    return kSaveFailed;
}

// Selection finds out how many processors there are only when a list is
// long enough for threads to pay.
int Jobs(const Options& options)
{
    return options.jobs > 0 ? options.jobs : EVERY_PROCESSOR;
}

}  // namespace

int Run(const Options& options)
{
    if (options.input != kStandardStream && options.output != kStandardStream &&
        cli::SameFile(options.input, options.output))
        return UsageError("the output " + cli::Printable(options.output) + " is the input file");
    int code = CheckPictureNames(options);
    if (code >= 0)
        return code;
    std::string reason;
    files::Stream input = OpenInput(options, reason);
    if (input == nullptr) {
        std::fprintf(stderr, "%s: ", InputName(options).c_str());
        DisplayMessageBox("Failed to open input line file");
        PrintReason(InputName(options), reason);
        return kLoadFailed;
    }
    SizePools(options, input.get());
    CompileJobs = Jobs(options);
    if (!AllocatePools())
        return kLoadFailed;
    code = Load(options, input.get());
    if (code != kWritten)
        return code;
    const auto start = std::chrono::steady_clock::now();
    code = Compile(options);
    const auto stop = std::chrono::steady_clock::now();
    if (code != kWritten)
        return code;
    // Nothing compiles after this; the tree's text takes the room.
    ReleaseSelectionWork();
    if ((code = Save(options)) != kWritten || (code = SavePictures(options)) != kWritten)
        return code;
    if (options.stats)
        return PrintStats(std::chrono::duration<double, std::milli>(stop - start).count());
    return kWritten;
}

}  // namespace orvantis::compile
