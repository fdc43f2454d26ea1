// What a line costs on a 342 by 296 memory surface: across it, with both
// ends far outside (which must cost no more), and in the step view's mix
// of a view mapping and pens; and the clear and copy of a whole picture.
#include <benchmark/benchmark.h>

#include <climits>
#include <random>
#include <vector>

#include "platform/win32.h"

namespace {

constexpr int width = 342, height = 296;

struct Surface {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ initial = SelectObject(dc, bitmap);
    ~Surface() {
        SelectObject(dc, initial);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

void draw(benchmark::State& state, POINT from, POINT to) {
    Surface s;
    for (auto _ : state) {
        MoveToEx(s.dc, from.x, from.y, nullptr);
        LineTo(s.dc, to.x, to.y);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LineAcross(benchmark::State& state) { draw(state, {0, 10}, {width - 1, height - 11}); }
BENCHMARK(BM_LineAcross);

void BM_LineFarOutside(benchmark::State& state) { draw(state, {INT_MIN, INT_MIN / 2}, {INT_MAX, INT_MAX / 2}); }
BENCHMARK(BM_LineFarOutside);

void BM_LineMissingTheSurface(benchmark::State& state) { draw(state, {INT_MIN, -5}, {INT_MAX, -7}); }
BENCHMARK(BM_LineMissingTheSurface);

// Short lines of a map under its view mapping, in solid, dotted and wide pens.
void BM_MappedLines(benchmark::State& state) {
    Surface s;
    SetMapMode(s.dc, MM_ANISOTROPIC);
    SetWindowExtEx(s.dc, 4001, 3001, nullptr);
    SetViewportExtEx(s.dc, 9 * width / 10, -(9 * height) / 10, nullptr);
    SetViewportOrgEx(s.dc, width / 20, 19 * height / 20, nullptr);
    SetWindowOrgEx(s.dc, -2000, -1500, nullptr);
    std::mt19937 random(1);
    std::uniform_int_distribution<int> x(-2000, 2000), y(-1500, 1500), d(-150, 150);
    std::vector<POINT> ends;
    for (int i = 0; i < 5000; ++i) {
        const POINT a{x(random), y(random)};
        ends.push_back(a);
        ends.push_back({a.x + d(random), a.y + d(random)});
    }
    HPEN pens[] = {static_cast<HPEN>(GetStockObject(BLACK_PEN)), CreatePen(PS_DOT, 0, RGB(192, 192, 192)),
                   CreatePen(PS_SOLID, 10, RGB(0, 255, 255))};
    HGDIOBJ old = SelectObject(s.dc, pens[static_cast<int>(state.range(0))]);
    for (auto _ : state) {
        for (std::size_t i = 0; i < ends.size(); i += 2) {
            MoveToEx(s.dc, ends[i].x, ends[i].y, nullptr);
            LineTo(s.dc, ends[i + 1].x, ends[i + 1].y);
        }
    }
    SelectObject(s.dc, old);
    DeleteObject(pens[1]);
    DeleteObject(pens[2]);
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_MappedLines)->ArgName("pen")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The clear that starts every picture and the copy that ends it.
void BM_ClearAndCopy(benchmark::State& state) {
    Surface from, to;
    for (auto _ : state) {
        PatBlt(from.dc, 0, 0, width, height, WHITENESS);
        BitBlt(to.dc, 0, 0, width, height, from.dc, 0, 0, SRCCOPY);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClearAndCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
