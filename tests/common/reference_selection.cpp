#include "tests/common/reference_selection.h"

#include <algorithm>
#include <climits>
#include <tuple>

#include "src/compiler.h"
#include "src/linetest.h"
#include "src/model.h"

namespace orvantis::test {

namespace {

// One record of the list: its whole segment and its piece.
struct CountRecord {
    double px, py, qx, qy;
    double tstart, tend;
};

void CopyList(const LINESEG_TYPE* plineseghead, std::vector<CountRecord>* precords)
{
    precords->clear();
    for (const LINESEG_TYPE* p = plineseghead; p != nullptr && (int)precords->size() < CompiledPoolSize;
         p = p->pnextlineseg) {
        const VERTEX_TYPE& s = pvertexlist[p->startvertex];
        const VERTEX_TYPE& e = pvertexlist[p->endvertex];
        precords->push_back({s.x, s.y, e.x, e.y, p->tstart, p->tend});
    }
}

// Marks the records of the list whose whole segment no earlier record
// has: the others would count the same.
void MarkFirstOfEachSegment(const LINESEG_TYPE* plineseghead, size_t length, std::vector<char>* pfirst)
{
    static std::vector<std::tuple<int, int, size_t>> keys;
    keys.clear();
    const LINESEG_TYPE* p = plineseghead;
    for (size_t i = 0; i < length; i++, p = p->pnextlineseg)
        keys.emplace_back(p->startvertex, p->endvertex, i);
    std::sort(keys.begin(), keys.end());
    pfirst->assign(length, 0);
    for (size_t k = 0; k < keys.size(); k++)
        if (k == 0 || std::get<0>(keys[k]) != std::get<0>(keys[k - 1]) || std::get<1>(keys[k]) != std::get<1>(keys[k - 1]))
            (*pfirst)[std::get<2>(keys[k])] = 1;
}

// Adds the records from index from up to to that the line splits, until
// the count reaches limit. The index that reached it, or -1.
int CountSplitsIn(const std::vector<CountRecord>& records, const SPLITLINE_TYPE* pline, int from, int to, int limit,
                  int* pcount)
{
    int i;
    for (i = from; i < to; i++) {
        const CountRecord& r = records[(size_t)i];
        LINETEST_TYPE test;
        if (pline->small)
            TestPointsFast(pline, r.px, r.py, r.qx, r.qy, &test);
        else
            TestPointsExact(pline, r.px, r.py, r.qx, r.qy, &test);
        if (MayCrossPiece(&test) && CrossesPiece(&test, r.tstart, r.tend) && ++*pcount >= limit)
            break;
    }
    return i < to ? i : -1;
}

int CountSplits(const std::vector<CountRecord>& records, const LINESEG_TYPE* pcandidate, int limit, int* phot)
{
    int count = 0;
    int length = (int)records.size();
    SPLITLINE_TYPE line;
    SplitterLine(pcandidate, &line);
    int stop = CountSplitsIn(records, &line, *phot, length, limit, &count);
    if (stop < 0)
        stop = CountSplitsIn(records, &line, 0, *phot, limit, &count);
    if (stop >= 0)
        *phot = stop;
    return count;
}

ChoiceCheck* pActiveCheck = nullptr;
int SavedVisibleCompile = 0;
int (*pSavedStepHook)(LINESEG_TYPE*, LINESEG_TYPE*, LINESEG_TYPE*) = nullptr;

int CheckChoice(LINESEG_TYPE* pLinesegsToPartition, LINESEG_TYPE* pSplit, LINESEG_TYPE*)
{
    if (ReferenceSplitter(pLinesegsToPartition) != pSplit)
        pActiveCheck->mismatches.push_back(pActiveCheck->nodes);
    pActiveCheck->nodes++;
    return 1;
}

}  // namespace

LINESEG_TYPE* ReferenceSplitter(LINESEG_TYPE* plineseghead)
{
    // Kept from call to call: the model runs inside the compile's
    // recursion, where the sanitizers keep the stack of every new
    // allocation, a new one for every path down the tree.
    static std::vector<CountRecord> records;
    static std::vector<char> first;
    CopyList(plineseghead, &records);
    MarkFirstOfEachSegment(plineseghead, records.size(), &first);
    LINESEG_TYPE* pminsplit = nullptr;
    int minsplits = INT_MAX;
    int hot = 0;
    size_t i = 0;
    for (LINESEG_TYPE* prootline = plineseghead; prootline != nullptr && minsplits > 0;
         prootline = prootline->pnextlineseg, i++) {
        if (i < first.size() && !first[i])
            continue;
        int count = CountSplits(records, prootline, minsplits, &hot);
        if (count < minsplits) {
            minsplits = count;
            pminsplit = prootline;
        }
    }
    return pminsplit;
}


void StartCheckingChoices(ChoiceCheck* pcheck)
{
    *pcheck = ChoiceCheck();
    pActiveCheck = pcheck;
    SavedVisibleCompile = VisibleCompile;
    pSavedStepHook = pShowSingleStepTree;
    pShowSingleStepTree = CheckChoice;
    VisibleCompile = 1;
}

void StopCheckingChoices()
{
    VisibleCompile = SavedVisibleCompile;
    pShowSingleStepTree = pSavedStepHook;
    pActiveCheck = nullptr;
}

LINESEG_TYPE* CompileCheckingEveryChoice(ChoiceCheck* pcheck)
{
    StartCheckingChoices(pcheck);
    LINESEG_TYPE* proot = CompileLineList();
    StopCheckingChoices();
    return proot;
}

}  // namespace orvantis::test
