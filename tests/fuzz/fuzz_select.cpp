// Splitter selection against the model of the rule it replaced: the
// input compiled on one thread with every node's choice held against the
// model's, and again on several with other settings of selection, the two
// compiles ending alike with the same pool to the bit.
//
// An input whose first byte is below 0x80 is a line-list file (or two,
// as for the reader), its length's low byte the second compile's
// settings. Any other is decoded into a line list:
//
//   byte 0    0x80 | variant << 3 | regime: how coordinates are drawn
//   byte 1    the second compile's settings: jobs, the list length
//             threads start at, room for crossings per record, the
//             entries a first list takes
//   byte 2    vertices, 2 to 129
//   then      two bytes a coordinate, x then y, for every vertex (eight
//             bytes, a raw double, in the raw regime)
//   then      three bytes a segment, an operation and two arguments:
//             a new segment, an earlier one repeated (up to eight
//             times) or reversed, a piece along an earlier one's line,
//             a zero-length one, or (operation 15 of the low four bits)
//             a run of short walls, a further byte for each
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "src/compiler.h"
#include "src/model.h"
#include "src/selection.h"
#include "tests/common/reference_selection.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Room for every piece of a decoded list (a line-list file may fill it);
// set before the first reset allocates the pools.
const int kCompiledRecords = 8192;
const bool kPoolSet = (CompiledPoolSize = kCompiledRecords, true);

// Longer line-list files are left to the selection tests, so that each
// run stays short.
const size_t kMaxTextInput = 16384;

const int kMaxVertices = 129;
// Long segments of a decoded list, and its records with the copies and
// the short walls: past 512 records selection collects crossings through
// its hierarchy rather than along the list. Copies make chains of nodes;
// short walls, like a map's, keep the tree shallow and the run short.
const int kMaxSegments = 96;
const int kMaxRecords = 640;
const int kMaxFileVertices = 990;
// The most records summed over the lists of the tree for which the
// second compile runs.
const long long kThreadedWork = 100000;
const double kLimit = 1000000000.0;  // the largest magnitude the reader takes
const double kSmallIntegerLimit = 1048576.0;  // 2^20: whole numbers to here may take plain doubles
const int kDefaultCrossings = 32;
const int kDefaultParallel = 512;
// Room for crossings per record: all a list usually needs, and a little
// or none, so that lists are cut and collected again.
const int kCrossings[] = {kDefaultCrossings, 0, 1, 3};

// Entries a first list of crossings takes before its walk stops at the
// count asked for: as compiled, or none, so that walks go on the most.
const int kDefaultFirst = FirstCrossings;
const int kDefaultShortFirst = ShortListFirstCrossings;

struct Settings {
    int jobs, parallel, crossings, first;
};

Settings SecondCompile(uint8_t b)
{
    static const int jobs[] = {2, 2, 3, 4};
    static const int parallel[] = {1, 2, 4, 8, 16, 32, 64, 512};
    return {jobs[b & 3], parallel[(b >> 2) & 7], kCrossings[(b >> 5) & 3], b & 0x80 ? 0 : kDefaultFirst};
}

// Reads the input from the front; zeros once it runs out.
struct Bytes {
    const uint8_t* data;
    size_t size, at;
    bool Empty() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int16_t Short()
    {
        uint16_t low = Byte();
        return (int16_t)(uint16_t)(low | Byte() << 8);
    }
};

double Clamped(double v)
{
    if (!std::isfinite(v))
        return 0.0;
    return std::fabs(v) <= kLimit ? v : std::fmod(v, kLimit);
}

enum Regime { SMALL, WIDE, FRACTION, LARGE, TINY, MIXED, NEAR_2_20, RAW };

// Steps of the fractions, by variant.
const double kSteps[] = {0.5, 1.0 / 3.0, 1.0 / 7.0, 0.1, 0.01, 1.0 / 1024.0, 0.3, 1.25};

// One coordinate of the regime from k. Small whole numbers, and whole
// numbers up to 2^20, let the line test run in plain doubles; just past
// 2^20 they may not.
double Coordinate(int regime, int variant, int16_t k)
{
    switch (regime) {
    case SMALL:
        return (double)(k % (8 << variant));
    case WIDE:
        return (double)k * 32.0;  // to -2^20
    case FRACTION:
        return (double)(k % 4096) * kSteps[variant] + (variant & 1 ? 0.5 : 0.0);
    case LARGE:
        return Clamped((double)k / 32768.0 * kLimit + variant * 0.37);
    case TINY:
        return (double)k * 1e-7 * (1 + variant);
    case NEAR_2_20: {
        double v = 1048576.0 - (double)(k & 63) + (variant & 1 ? 1.0 : 0.0);
        return k < 0 ? -v : v;
    }
    default: {  // MIXED: the top bits choose among the others
        int other = (k >> 13) & 7;
        if (other == MIXED || other == RAW)
            other = FRACTION;
        return Coordinate(other, variant, (int16_t)((k & 0x1fff) - 4096));
    }
    }
}

// A step of a few units of the regime, for short walls.
double Unit(int regime, int variant)
{
    switch (regime) {
    case SMALL:
    case NEAR_2_20:
        return 1.0;
    case WIDE:
        return 32.0;
    case LARGE:
        return kLimit / 32768.0;
    case TINY:
        return 1e-7 * (1 + variant);
    default:
        return kSteps[variant];
    }
}

struct Segment {
    int start, end;
};

// The line list that the bytes describe, as a file.
std::string DecodeList(Bytes in)
{
    uint8_t head = in.Byte();
    int regime = head & 7, variant = (head >> 3) & 7;
    bool whole = regime == SMALL || regime == WIDE || regime == NEAR_2_20;
    double bound = whole ? kSmallIntegerLimit + (regime == NEAR_2_20 && variant & 1) : kLimit;
    double unit = Unit(regime, variant);
    in.Byte();  // the settings
    int count = 2 + in.Byte() % (kMaxVertices - 1);
    std::vector<double> xs, ys;
    for (int i = 0; i < count; i++) {
        for (std::vector<double>* v : {&xs, &ys}) {
            if (regime == RAW) {
                double raw;
                uint8_t bits[sizeof raw];
                for (uint8_t& b : bits)
                    b = in.Byte();
                std::memcpy(&raw, bits, sizeof raw);
                v->push_back(Clamped(raw));
            } else {
                v->push_back(Coordinate(regime, variant, in.Short()));
            }
        }
    }

    std::vector<Segment> segments;
    int others = 0;  // copies and short walls
    while (!in.Empty() && (int)segments.size() < kMaxRecords) {
        uint8_t op = in.Byte(), a = in.Byte(), b = in.Byte();
        int n = (int)segments.size();
        bool walls = (op & 15) == 15;
        if ((op & 7) != 4 && !walls && n - others >= kMaxSegments)
            continue;
        if (walls) {
            // From vertex a, walls of steps of a few units, one byte a step.
            int from = a % count;
            for (int i = 0; i <= (b & 15) && (int)segments.size() < kMaxRecords && (int)xs.size() < kMaxFileVertices;
                 i++, others++) {
                uint8_t step = in.Byte();
                double x = xs[(size_t)from] + ((step & 15) - 8) * unit;
                double y = ys[(size_t)from] + ((step >> 4) - 8) * unit;
                if (!(std::fabs(x) <= bound && std::fabs(y) <= bound))
                    break;
                xs.push_back(x);
                ys.push_back(y);
                segments.push_back({from, (int)xs.size() - 1});
                from = (int)xs.size() - 1;
            }
            continue;
        }
        switch (op & 7) {
        case 4:  // the same segment again, up to eight times
            for (int i = 0; n > 0 && i <= (b & 7) && (int)segments.size() < kMaxRecords; i++, others++)
                segments.push_back(segments[(size_t)(a % n)]);
            break;
        case 5:  // reversed
            if (n > 0)
                segments.push_back({segments[(size_t)(a % n)].end, segments[(size_t)(a % n)].start});
            break;
        case 6: {  // along an earlier segment's line: whole steps or fractions of it
            if (n == 0 || (int)xs.size() + 2 > kMaxFileVertices)
                break;
            const Segment& s = segments[(size_t)(a % n)];
            double u0 = op & 8 ? (double)(b & 7) - 2.0 : (double)b / 64.0 - 1.0;
            double u1 = op & 8 ? (double)((b >> 3) & 7) - 2.0 : (double)(a ^ b) / 64.0 - 1.0;
            // Whole-number regimes stay whole and within their bound:
            // rounded, the fractions give points a hair off the line.
            double points[4];
            bool inside = true;
            for (int i = 0; i < 4; i++) {
                const std::vector<double>& v = i % 2 == 0 ? xs : ys;
                double p = v[(size_t)s.start] + (v[(size_t)s.end] - v[(size_t)s.start]) * (i < 2 ? u0 : u1);
                points[i] = whole ? std::nearbyint(p) : p;
                inside = inside && std::fabs(points[i]) <= bound;
            }
            if (!inside)
                break;
            int first = (int)xs.size();
            for (int i = 0; i < 4; i += 2) {
                xs.push_back(points[i]);
                ys.push_back(points[i + 1]);
            }
            segments.push_back(op & 16 ? Segment{first, first + 1} : Segment{first + 1, first});
            break;
        }
        case 7:  // zero-length
            segments.push_back({a % count, a % count});
            break;
        default:
            segments.push_back({a % count, b % count});
            break;
        }
    }

    std::string text;
    char line[96];
    for (size_t i = 0; i < xs.size(); i++) {
        std::snprintf(line, sizeof line, "%.17g,%.17g,\n", xs[i], ys[i]);
        text += line;
    }
    text += "2147483647,0,\n";
    for (size_t i = 0; i < segments.size(); i++) {
        std::snprintf(line, sizeof line, "%d,%d, %d,0, %d\n", segments[i].start, segments[i].end, 8 + (int)(i % 3),
                      (int)(i % 16));
        text += line;
    }
    text += "2147483647,0, 0,0, 0\n";
    return text;
}

// What a compile left: its work, whether it built the tree whole, its
// messages, and the compiled pool as slots, links as slots and every
// double by its bits.
struct Outcome {
    long long work = 0;
    bool whole = false;
    std::vector<std::string> messages;
    std::vector<std::vector<long long>> pool;
};

long long Bits(double v)
{
    long long b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The records of every node's list, summed: the depth of every node.
// Copies and overlapping walls make chains, where it grows with the
// square of the records.
long long ListRecordsSummed(const LINESEG_TYPE* proot)
{
    long long sum = 0;
    std::vector<std::pair<const LINESEG_TYPE*, long long>> pending;
    if (proot != nullptr)
        pending.push_back({proot, 1});
    while (!pending.empty()) {
        auto [p, depth] = pending.back();
        pending.pop_back();
        sum += depth;
        for (const LINESEG_TYPE* child : {p->pfronttree, p->pbacktree})
            if (child != nullptr)
                pending.push_back({child, depth + 1});
    }
    return sum;
}

long long Slot(const LINESEG_TYPE* p)
{
    return p == nullptr ? -1 : (long long)(p - pCompiledLinesegs);
}

void SetCrossings(int crossings)
{
    if (CrossingsPerRecord == crossings)
        return;
    CrossingsPerRecord = crossings;
    FUZZ_CHECK(ResizeCompiledPool(kCompiledRecords) == 1);
}

// Compiles with the settings, plainly or with every choice held against
// the model's.
Outcome Compile(const Settings& settings, bool checked)
{
    using orvantis::fuzz::messages;
    SetCrossings(settings.crossings);
    CompileJobs = settings.jobs;
    ParallelListLength = settings.parallel;
    FirstCrossings = settings.first;
    ShortListFirstCrossings = settings.first == 0 ? 0 : kDefaultShortFirst;
    size_t first_message = messages.size();
    orvantis::test::ChoiceCheck check;
    LINESEG_TYPE* root;
    if (checked) {
        root = orvantis::test::CompileCheckingEveryChoice(&check);
    } else {
        VisibleCompile = 0;
        root = CompileLineList();
    }
    if (!check.mismatches.empty()) {
        std::fprintf(stderr, "jobs %d, threads from %d records, %d crossings a record, %d first: %zu of %d choices "
                     "differ from the model's, the first at node %d\n",
                     settings.jobs, settings.parallel, settings.crossings, settings.first, check.mismatches.size(),
                     check.nodes,
                     check.mismatches[0]);
        FUZZ_CHECK(check.mismatches.empty());
    }

    Outcome outcome;
    outcome.work = ListRecordsSummed(root);
    outcome.whole = root != nullptr;
    outcome.messages.assign(messages.begin() + (long)first_message, messages.end());
    if (outcome.whole) {
        FUZZ_CHECK(root == &pCompiledLinesegs[0] && outcome.messages.empty());
        // Every node is placed by one choice.
        FUZZ_CHECK(!checked || check.nodes == NumCompiledLinesegs);
    } else {
        FUZZ_CHECK(NumCompiledLinesegs == CompiledPoolSize);
    }
    for (int i = 0; i < NumCompiledLinesegs; i++) {
        const LINESEG_TYPE& s = pCompiledLinesegs[i];
        outcome.pool.push_back({s.startvertex, s.endvertex, Bits(s.walltop), Bits(s.wallbottom), Bits(s.tstart),
                                Bits(s.tend), s.color, Slot(s.pfronttree), Slot(s.pbacktree)});
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FUZZ_CHECK(kPoolSet);
    if (size == 0 || (data[0] < 0x80 && size > kMaxTextInput))
        return 0;
    orvantis::fuzz::ResetModel();
    Settings second;
    if (data[0] < 0x80) {
        if (orvantis::fuzz::LoadInput(data, size) != READ_LOADED)
            return 0;
        second = SecondCompile((uint8_t)size);
    } else {
        std::string text = DecodeList({data, size, 0});
        if (orvantis::fuzz::ReadBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()) != READ_LOADED)
            return 0;
        second = SecondCompile(size > 1 ? data[1] : 0);
    }

    // The model costs the most on long lists: the compile on one thread
    // is held against it, the threaded one against that compile, and
    // only when they differ against the model too, to name the node.
    Outcome alone = Compile({1, kDefaultParallel, kDefaultCrossings, kDefaultFirst}, true);
    // Threads on short lists and little room for crossings multiply the
    // work of a long chain, or of one that fills the pool: such a tree is
    // compiled once. Past 512 records, with room for one entry or none
    // every count walks the hierarchy.
    if (!alone.whole || alone.work > kThreadedWork)
        return 0;
    if (numlinesegs > 512 && second.crossings < 3)
        second.crossings = 3;
    Outcome threaded = Compile(second, false);
    if (threaded.whole != alone.whole || threaded.messages != alone.messages || threaded.pool != alone.pool) {
        std::fprintf(stderr, "on %d threads (from %d records, %d crossings a record, %d first) the compile differs "
                     "from the one on one thread\n", second.jobs, second.parallel, second.crossings, second.first);
        Compile(second, true);
        FUZZ_CHECK(threaded.whole == alone.whole && threaded.messages == alone.messages && threaded.pool == alone.pool);
    }
    return 0;
}

void DisplayMessageBox(const char* text)
{
    orvantis::fuzz::messages.push_back(text);
}
