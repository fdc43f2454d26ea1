// The GDI services: the mapping, memory contexts and their objects, lines
// through pens, and copies to the window.
#include <climits>

#include "platform/core/mapping.h"
#include "platform/core/trace.h"
#include "tests/platform/fixture.h"

namespace orvantis::test {
namespace {

using platform::core::DevicePoint;

// Draws into a 300 by 200 memory bitmap and checks both the pixels and the line records that the
// platform layer hands to an observer. The fixture installs the recorder and selects the bitmap
// into a memory context, and tests read results back as pixels or as logged device points. The
// rounding test needs no context and calls the mapping arithmetic directly. Later tests follow a
// copy from the bitmap to a window and on to the front end, and check that painting validates the
// window.
struct Recorder : platform::GdiObserver {
    std::vector<platform::LineRecord> lines;
    int blts = 0;
    void line_drawn(const platform::LineRecord& l) override { lines.push_back(l); }
    void copied_to_window(HWND) override { ++blts; }
};

class Gdi : public Platform {
protected:
    void SetUp() override {
        // The base class resets the platform layer, so it has to run before the observer is
        // installed and the context and bitmap are made.
        Platform::SetUp();
        platform::observe_gdi(&recorder);
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, 300, 200);
        old_bitmap = SelectObject(dc, bitmap);
    }

    // Rows are 300 pixels apart, so (150, 110) is at index 110 * 300 + 150 = 33150. This holds
    // only while the fixture's bitmap is selected, and the coordinates are not checked. Values
    // have red in the high byte, so RGB(255, 0, 0) reads back as 0xff0000.
    std::uint32_t pixel(int x, int y) {
        return platform::core::find_dc(dc)->bitmap_object->pixels[static_cast<std::size_t>(y) * 300 + x];
    }

    // The device point a logical point lands on, through the log of a line.
    DevicePoint mapped(int x, int y) {
        // A line from a point to itself is still logged, so its end point gives the mapping. Each
        // call also adds a record and draws with the current pen.
        MoveToEx(dc, x, y, nullptr);
        LineTo(dc, x, y);
        return recorder.lines.back().device_to;
    }

    Recorder recorder;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old_bitmap = nullptr;
};

// The type lives in another namespace, where the templates behind EXPECT_EQ would not find this
// operator. The tests therefore compare points inside EXPECT_TRUE.
bool operator==(DevicePoint a, DevicePoint b) { return a.x == b.x && a.y == b.y; }

TEST_F(Gdi, TheViewMappingExample) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 100, 50, nullptr);
    // The negative height makes logical y grow upwards: y 25 gives 25 * -180 / 50 + 190 = 100, and
    // x 50 gives 50 * 270 / 100 + 15 = 150.
    SetViewportExtEx(dc, 270, -180, nullptr);
    SetViewportOrgEx(dc, 15, 190, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    EXPECT_TRUE(mapped(0, 0) == (DevicePoint{15, 190}));
    EXPECT_TRUE(mapped(50, 25) == (DevicePoint{150, 100}));
    EXPECT_TRUE(mapped(100, 50) == (DevicePoint{285, 10}));
    EXPECT_EQ(pixel(150, 100), 0u) << "the black pen drew the point";
}

TEST(Mapping, RoundsToTheNearestPixelHalvesUpWithoutOverflow) {
    struct Case {
        int logical, window_org, window_ext, viewport_org, viewport_ext;
        std::int64_t device;
    };
    // The last four rows go past 32 bits. In the second of them the subtraction alone gives
    // 4294967295. The final two work out to 2^63 - 1 and -2^63, the very ends of a 64-bit integer,
    // and are expected to be held at the device limit.
    const Case cases[] = {
        {1, 0, 2, 0, 1, 1},     // 0.5 -> 1
        {-1, 0, 2, 0, 1, 0},    // -0.5 -> 0
        {3, 0, 2, 0, 1, 2},     // 1.5 -> 2
        {-3, 0, 2, 0, 1, -1},   // -1.5 -> -1
        {1, 0, -2, 0, 1, 0},    // -0.5 -> 0, a negative extent reverses
        {1, 0, 3, 0, 1, 0},     // 1/3
        {2, 0, 3, 0, 1, 1},     // 2/3
        {7, 2, 10, 5, -20, -5}, // (7 - 2) * -20 / 10 + 5
        {100000, 0, 1, 0, 100000, 10000000000LL},
        {INT_MAX, INT_MIN, INT_MAX, 0, INT_MAX, 4294967295LL},
        {INT_MIN, INT_MAX, 1, INT_MAX, INT_MIN, platform::core::device_limit},
        {INT_MAX, INT_MIN, 1, INT_MIN, INT_MIN, -platform::core::device_limit},
    };
    for (const Case& c : cases) {
        platform::core::Mapping m;
        m.mode = MM_ANISOTROPIC;
        m.window_org_x = c.window_org;
        m.window_ext_x = c.window_ext;
        m.viewport_org_x = c.viewport_org;
        m.viewport_ext_x = c.viewport_ext;
        // Only the x axis is set up, so y is passed as 0 and its result is not looked at.
        EXPECT_EQ(platform::core::to_device(m, c.logical, 0).x, c.device)
            << "(" << c.logical << " - " << c.window_org << ") * " << c.viewport_ext << " / " << c.window_ext << " + "
            << c.viewport_org;
    }
}

TEST_F(Gdi, ZeroExtentsFailAndKeepThePreviousOnes) {
    SetMapMode(dc, MM_ANISOTROPIC);
    ASSERT_TRUE(SetWindowExtEx(dc, 4, 4, nullptr));
    ASSERT_TRUE(SetViewportExtEx(dc, 8, 8, nullptr));
    SIZE previous{};
    // Each refused call pairs a zero with a valid 5, which shows that neither half of a bad pair
    // is stored.
    EXPECT_FALSE(SetWindowExtEx(dc, 0, 5, nullptr));
    EXPECT_FALSE(SetViewportExtEx(dc, 5, 0, nullptr));
    // Sets the same extents again just to read the previous pair.
    EXPECT_TRUE(SetWindowExtEx(dc, 4, 4, &previous));
    EXPECT_EQ(previous.cx, 4);
    EXPECT_EQ(previous.cy, 4);
    // With the old extents kept, 3 * 8 / 4 = 6 and 1 * 8 / 4 = 2.
    EXPECT_TRUE(mapped(3, 1) == (DevicePoint{6, 2}));

    // MM_TEXT ignores extents and resets them; origins still count.
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 100, nullptr);
    SetViewportOrgEx(dc, 10, 20, nullptr);
    EXPECT_TRUE(mapped(3, 1) == (DevicePoint{13, 21}));
    EXPECT_EQ(SetMapMode(dc, 3), 0) << "modes other than MM_TEXT and MM_ANISOTROPIC are refused";
}

TEST_F(Gdi, PensDrawSolidDottedAndWideInLogicalUnits) {
    // Starting from black makes the white gaps of the dotted pen visible as painted, and shows
    // that the rows beside the wide line stay untouched.
    PatBlt(dc, 0, 0, 300, 200, BLACKNESS);
    HPEN red = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    HGDIOBJ stock = SelectObject(dc, red);
    EXPECT_EQ(stock, GetStockObject(BLACK_PEN));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 9, 0);
    // The end point belongs to the line here, which is also why a line of no length marks one
    // pixel.
    EXPECT_EQ(pixel(9, 0), 0xff0000u);

    HPEN grey = CreatePen(PS_DOT, 0, RGB(192, 192, 192));
    EXPECT_EQ(SelectObject(dc, grey), red);
    // Grey has just taken red's place in the context, so red is no longer in use and can be
    // deleted.
    EXPECT_TRUE(DeleteObject(red));
    MoveToEx(dc, 0, 2, nullptr);
    LineTo(dc, 5, 2);
    EXPECT_EQ(pixel(2, 2), 0xc0c0c0u);
    EXPECT_EQ(pixel(3, 2), 0xffffffu) << "gaps are opaque white";

    // 10 logical units at 2 pixels per unit: 20 pixels wide.
    HPEN cyan = CreatePen(PS_SOLID, 10, RGB(0, 255, 255));
    SelectObject(dc, cyan);
    DeleteObject(grey);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, 2, 2, nullptr);
    MoveToEx(dc, 50, 50, nullptr);
    LineTo(dc, 100, 50);
    // The line is centred on device row 100. Row 110 is painted while 111 and 89 are not; row 90
    // is left unchecked.
    EXPECT_EQ(pixel(150, 110), 0x00ffffu);
    EXPECT_EQ(pixel(150, 111), 0u);
    EXPECT_EQ(pixel(150, 89), 0u);

    ASSERT_EQ(recorder.lines.size(), 3u);
    const platform::LineRecord& wide = recorder.lines[2];
    EXPECT_EQ(wide.style, PS_SOLID);
    EXPECT_EQ(wide.width, 10) << "the width as created";
    EXPECT_EQ(wide.colour, RGB(0, 255, 255));
    EXPECT_EQ(wide.from.x, 50);
    EXPECT_EQ(wide.to.x, 100);
    EXPECT_TRUE(wide.device_from == (DevicePoint{100, 100}));
    EXPECT_TRUE(wide.device_to == (DevicePoint{200, 100}));
    EXPECT_EQ(recorder.lines[1].style, PS_DOT);
}

TEST_F(Gdi, ObjectsFollowWindowsRules) {
    HDC fresh = CreateCompatibleDC(dc);
    ASSERT_NE(fresh, nullptr);
    // A new context holds a 1 by 1 bitmap, which selecting gives back.
    HBITMAP empty = CreateCompatibleBitmap(dc, 0, 0);
    ASSERT_NE(empty, nullptr) << "0 by 0 succeeds";
    HGDIOBJ initial = SelectObject(fresh, empty);
    ASSERT_NE(initial, nullptr);
    MoveToEx(fresh, -5, -5, nullptr);
    EXPECT_TRUE(LineTo(fresh, 5, 5)) << "drawing on nothing is harmless";
    // The fixture's context still holds this bitmap. The refusal leaves the empty one selected,
    // which the next two checks rely on.
    EXPECT_EQ(SelectObject(fresh, bitmap), nullptr) << "a bitmap is in one context at a time";
    EXPECT_FALSE(DeleteObject(empty)) << "still selected";
    EXPECT_EQ(SelectObject(fresh, initial), empty);
    EXPECT_TRUE(DeleteObject(empty));
    EXPECT_FALSE(DeleteObject(empty)) << "a deleted handle does nothing";
    EXPECT_EQ(SelectObject(fresh, empty), nullptr);

    HGDIOBJ black = GetStockObject(BLACK_PEN);
    EXPECT_EQ(black, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(black));
    EXPECT_EQ(SelectObject(fresh, black), black) << "a stock object outlives DeleteObject";
    // It is still selected in the context, yet deletion reports success, unlike the ordinary
    // bitmap above.
    EXPECT_TRUE(DeleteObject(initial)) << "the initial bitmap is stock";
    EXPECT_EQ(CreatePen(1, 0, 0), nullptr) << "only solid and dotted pens";
    EXPECT_EQ(CreateCompatibleBitmap(dc, -1, 5), nullptr);
    EXPECT_TRUE(DeleteDC(fresh));
    EXPECT_FALSE(DeleteDC(fresh));
    EXPECT_FALSE(LineTo(fresh, 1, 1));
}

TEST_F(Gdi, PlannedFailuresOfContextsAndBitmaps) {
    platform::fail_call(platform::Service::CreateCompatibleDC, 2);  // the fixture made the first
    // The fixture's bitmap was call one here too. Just the planned call fails, and the one after
    // it succeeds.
    platform::fail_call(platform::Service::CreateCompatibleBitmap, 2);
    EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
    EXPECT_NE(CreateCompatibleDC(dc), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 10, 10), nullptr);
    EXPECT_NE(CreateCompatibleBitmap(dc, 10, 10), nullptr);
}

TEST_F(Gdi, CopiesReachTheWindowAndAreShownWhenFlushed) {
    HWND hwnd = shown_window();
    PatBlt(dc, 0, 0, 300, 200, WHITENESS);
    HPEN red = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    SelectObject(dc, red);
    MoveToEx(dc, 10, 20, nullptr);
    LineTo(dc, 10, 20);
    HDC window = GetDC(hwnd);
    frontend.seen.clear();
    ASSERT_TRUE(BitBlt(window, 0, 0, 300, 200, dc, 0, 0, SRCCOPY));
    EXPECT_TRUE(frontend.seen.empty()) << "not shown before the flush";
    GdiFlush();
    EXPECT_EQ(frontend.seen, std::vector<std::string>{"present"});
    ReleaseDC(hwnd, window);
    EXPECT_EQ(frontend.seen.size(), 1u) << "nothing new to show";
    EXPECT_EQ(recorder.blts, 1);
    EXPECT_EQ(recorder.lines.size(), 1u);

    const platform::PixelView view = platform::client_pixels(hwnd);
    ASSERT_EQ(view.width, 342);
    ASSERT_EQ(view.height, 296);
    // The window's rows are 342 pixels wide, so the point (10, 20) is at 20 * 342 + 10 = 6850,
    // against 6010 in the bitmap.
    EXPECT_EQ(view.pixels[20 * 342 + 10], 0xff0000u);
    EXPECT_EQ(view.pixels[20 * 342 + 11], 0xffffffu);
    EXPECT_EQ(view.pixels[250 * 342 + 320], 0xffffffu) << "beyond the copy the window stays as it was";

    // Lines drawn on the window itself are not logged as surface lines.
    window = GetDC(hwnd);
    MoveToEx(window, 0, 0, nullptr);
    LineTo(window, 5, 0);
    ReleaseDC(hwnd, window);
    EXPECT_EQ(recorder.lines.size(), 1u);
    EXPECT_EQ(frontend.seen.size(), 2u) << "releasing the context shows what was drawn";
}

TEST_F(Gdi, PaintingValidatesAndErasesWithTheClassBrush) {
    HWND hwnd = shown_window();
    HDC window = GetDC(hwnd);
    // Black differs from the white class brush, so a white pixel after BeginPaint proves the erase
    // happened.
    PatBlt(window, 0, 0, 342, 296, BLACKNESS);
    ReleaseDC(hwnd, window);
    PAINTSTRUCT ps;
    ASSERT_NE(BeginPaint(hwnd, &ps), nullptr);
    EXPECT_EQ(ps.rcPaint.right, 342);
    EXPECT_EQ(ps.rcPaint.bottom, 296);
    EXPECT_FALSE(ps.fErase) << "the class brush erased it";
    EXPECT_EQ(platform::client_pixels(hwnd).pixels[0], 0xffffffu);
    EndPaint(hwnd, &ps);
    MSG m;
    // A peek that finds the queue empty polls the front end once, and the scripted one throws if
    // it has no step left. A window still invalid would yield WM_PAINT instead.
    frontend.steps.push_back([] {});
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
}  // namespace orvantis::test
