// A visible compile of whatever loads, drawn on a window of the platform
// core (nobody sees it) of a size the input chooses, down to 0 by 0. It
// must build the tree a plain compile builds, and a model whose bounds
// describe no box draws no line. The input is read as for the reader
// target; its length chooses the size.
#include <cstring>
#include <vector>

#include "platform/core/trace.h"
#include "platform/frontend.h"
#include "src/compiler.h"
#include "src/display.h"
#include "src/model.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct LineCount final : orvantis::platform::GdiObserver {
    long lines = 0;
    void line_drawn(const orvantis::platform::LineRecord&) override { lines++; }
    void copied_to_window(HWND) override {}
};

LRESULT CALLBACK FuzzWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE) {
        FUZZ_CHECK(RebuildDrawSurface(hwnd) == 1);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The window and its drawing surface, made once, as start-up makes them.
void StartWindow()
{
    static bool started = false;
    if (started)
        return;
    WNDCLASSA cls;
    std::memset(&cls, 0, sizeof cls);
    cls.style = CS_HREDRAW | CS_VREDRAW;
    cls.lpfnWndProc = FuzzWindowProcedure;
    cls.lpszClassName = "OrvantisFuzz";
    FUZZ_CHECK(RegisterClassA(&cls) != 0);
    hwndApp = CreateWindowExA(0, "OrvantisFuzz", "ORVANTIS", WS_OVERLAPPED | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                              350, 350, nullptr, nullptr, nullptr, nullptr);
    FUZZ_CHECK(hwndApp != nullptr);
    FUZZ_CHECK(CreateDrawSurface() == 1);
    pShowSingleStepTree = ShowSingleStepTree;
    ShowWindow(hwndApp, SW_SHOWNORMAL);
    started = true;
}

struct Size {
    int width, height;
};
// Each step of a visible compile draws every splitter placed so far,
// each clipped by a walk from the root, so its work grows as the cube of
// the pieces: a star of 40 crossing lines (820 pieces) takes 11 s under
// the sanitizers. Past this many pieces only the plain compile runs.
const int kVisibleNodes = 500;

const Size kSizes[] = {{342, 296}, {0, 0}, {1, 1}, {1, 296}, {342, 1}, {2, 2}, {640, 7}, {9, 480}};

bool SameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameNode(const LINESEG_TYPE& a, const LINESEG_TYPE& b)
{
    return a.pnextlineseg == b.pnextlineseg && a.startvertex == b.startvertex && a.endvertex == b.endvertex &&
           SameDouble(a.walltop, b.walltop) && SameDouble(a.wallbottom, b.wallbottom) &&
           SameDouble(a.tstart, b.tstart) && SameDouble(a.tend, b.tend) && a.color == b.color &&
           a.pfronttree == b.pfronttree && a.pbacktree == b.pbacktree;
}

LINESEG_TYPE* Compile(int visible)
{
    VisibleCompile = visible;
    SingleStep = 0;
    DoStep = 1;
    PrepareCompile();
    LINESEG_TYPE* proot = RunSelection();
    Compiling = 0;
    return proot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartWindow();
    orvantis::fuzz::ResetModel();
    const Size& surface = kSizes[size % (sizeof kSizes / sizeof kSizes[0])];
    orvantis::platform::resize_client(hwndApp, surface.width, surface.height);
    FUZZ_CHECK(Width == surface.width && Height == surface.height);

    LineCount count;
    orvantis::platform::observe_gdi(&count);
    int loaded = orvantis::fuzz::LoadInput(data, size) == READ_LOADED;
    HDC hdc = GetDC(hwndApp);
    AppPaint(hwndApp, hdc);
    ReleaseDC(hwndApp, hdc);
    // A failed load leaves bounds that may describe no box: then only
    // the white surface.
    if (lineListMaxX < lineListMinX || lineListMaxY < lineListMinY)
        FUZZ_CHECK(count.lines == 0);

    if (loaded) {
        LINESEG_TYPE* plain = Compile(0);
        int nodes = NumCompiledLinesegs;
        if (nodes > kVisibleNodes) {
            orvantis::platform::observe_gdi(nullptr);
            return 0;
        }
        std::vector<LINESEG_TYPE> tree(pCompiledLinesegs, pCompiledLinesegs + nodes);
        LINESEG_TYPE* visible = Compile(1);
        FUZZ_CHECK(visible == plain && NumCompiledLinesegs == nodes);
        for (int i = 0; i < nodes; i++)
            FUZZ_CHECK(SameNode(tree[static_cast<size_t>(i)], pCompiledLinesegs[i]));
    }
    orvantis::platform::observe_gdi(nullptr);
    return 0;
}

void DisplayMessageBox(const char* text)
{
    orvantis::fuzz::messages.push_back(text);
}
