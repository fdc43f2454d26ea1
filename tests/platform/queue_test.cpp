// The message queue: sent against posted, the order GetMessageA takes
// things in, characters at the head, WaitMessage, PeekMessageA.
#include "tests/platform/fixture.h"

namespace orvantis::test {
namespace {

using Queue = Platform;

MSG next_message() {
    MSG m{};
    GetMessageA(&m, nullptr, 0, 0);
    return m;
}

TEST_F(Queue, ShowingSendsTheSizeAtOnceAndDestroyingSendsDestroy) {
    HWND hwnd = make_window();
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(received.empty());
    ShowWindow(hwnd, SW_SHOWDEFAULT);
    ASSERT_EQ(messages(), std::vector<UINT>{WM_SIZE});
    EXPECT_EQ(received[0].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(LOWORD(received[0].lParam), 342);
    EXPECT_EQ(HIWORD(received[0].lParam), 296);
    EXPECT_EQ(frontend.seen, std::vector<std::string>{"show"});
    RECT r;
    ASSERT_TRUE(GetClientRect(hwnd, &r));
    EXPECT_EQ(r.right, 342);
    EXPECT_EQ(r.bottom, 296);

    // A second show sends nothing.
    received.clear();
    ShowWindow(hwnd, SW_SHOW);
    EXPECT_TRUE(received.empty());

    PostMessageA(hwnd, WM_COMMAND, 4, 0);
    EXPECT_TRUE(received.empty()) << "a posted message waits for the loop";
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(messages(), std::vector<UINT>{WM_DESTROY});
    EXPECT_FALSE(DestroyWindow(hwnd));
    // The destroyed window's posted message went with it; only the quit remains.
    PostQuitMessage(5);
    const MSG m = next_message();
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 5u);
}

TEST_F(Queue, PostedInOrderThenQuitThenPaint) {
    HWND hwnd = make_window();
    ShowWindow(hwnd, SW_SHOWDEFAULT);  // invalidates the window
    PostQuitMessage(0);
    PostMessageA(hwnd, WM_COMMAND, 1, 0);
    PostMessageA(hwnd, WM_COMMAND, 2, 0);
    EXPECT_EQ(next_message().wParam, 1u);
    EXPECT_EQ(next_message().wParam, 2u);
    MSG m{};
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE) << "WM_QUIT ends the loop";
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    // The paint stays until BeginPaint validates the window.
    EXPECT_EQ(next_message().message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(next_message().message, static_cast<UINT>(WM_PAINT));
    PAINTSTRUCT ps;
    ASSERT_NE(BeginPaint(hwnd, &ps), nullptr);
    EndPaint(hwnd, &ps);
    frontend.steps.push_back([] {});
    EXPECT_EQ(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE), FALSE);
}

TEST_F(Queue, TranslatedCharacterComesBeforeFurtherInput) {
    HWND hwnd = shown_window();
    DefWindowProcA(hwnd, WM_PAINT, 0, 0);  // validate
    platform::press_key(hwnd, 'A', 'a');
    platform::press_key(hwnd, VK_LEFT, 0);
    platform::press_key(hwnd, 'B', 'b');

    std::vector<std::pair<UINT, WPARAM>> order;
    MSG m;
    frontend.steps.push_back([] {});  // the poll that finds the queue empty
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        order.emplace_back(m.message, m.wParam);
        TranslateMessage(&m);
    }
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYDOWN, VK_LEFT}, {WM_KEYDOWN, 'B'}, {WM_CHAR, 'b'}};
    EXPECT_EQ(order, expected);
}

TEST_F(Queue, WaitMessageWaitsForWhatWasNotThereBefore) {
    HWND hwnd = shown_window();
    DefWindowProcA(hwnd, WM_PAINT, 0, 0);
    PostMessageA(hwnd, WM_COMMAND, 1, 0);
    PostMessageA(hwnd, WM_COMMAND, 2, 0);
    next_message();
    // Command 2 was there when the queue was examined: it does not count.
    frontend.steps.push_back([] {});
    frontend.steps.push_back([] { platform::note_input(); });
    WaitMessage();
    EXPECT_EQ(frontend.stalls, 2) << "waited twice with command 2 still queued";

    // Something posted after the examination ends the wait at once.
    next_message();
    PostMessageA(hwnd, WM_COMMAND, 3, 0);
    WaitMessage();
    EXPECT_EQ(frontend.stalls + frontend.blocks, 2);

    // So does a repaint that became due.
    next_message();
    InvalidateRect(hwnd, nullptr, TRUE);
    WaitMessage();
    EXPECT_EQ(frontend.stalls + frontend.blocks, 2);

    // With nothing queued it blocks until the front end brings something.
    DefWindowProcA(hwnd, WM_PAINT, 0, 0);
    MSG m;
    frontend.steps.push_back([] {});
    ASSERT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    frontend.steps.push_back([&] { platform::press_key(hwnd, 'A', 'a'); });
    WaitMessage();
    EXPECT_EQ(frontend.blocks, 1);
}

TEST_F(Queue, GetMessageBlocksButPeekMessageOnlyPolls) {
    HWND hwnd = shown_window();
    DefWindowProcA(hwnd, WM_PAINT, 0, 0);
    MSG m;
    frontend.steps.push_back([] {});
    EXPECT_EQ(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE), FALSE);
    EXPECT_EQ(frontend.briefs, 1);
    EXPECT_EQ(frontend.blocks, 0);

    // A message arriving during the poll is taken by the same call.
    frontend.steps.push_back([&] { platform::click_close_box(hwnd); });
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_CLOSE));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << "PM_NOREMOVE left it queued";

    frontend.steps.push_back([] {});  // a wait that brings nothing: GetMessageA waits again
    frontend.steps.push_back([&] { platform::press_key(hwnd, 'X', 'x'); });
    EXPECT_EQ(next_message().message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(frontend.blocks, 2);
}

TEST_F(Queue, DispatchRunsTheProcedureAndCloseDestroysByDefault) {
    HWND hwnd = shown_window();
    const MSG close{hwnd, WM_CLOSE, 0, 0, 0, {0, 0}};
    DispatchMessageA(&close);
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(frontend.seen.back(), "destroy");
    EXPECT_FALSE(platform::window_state(hwnd).exists);
    EXPECT_EQ(platform::click_close_box(hwnd), platform::Input::Ignored);
}

TEST_F(Queue, MinimiseAndRestoreSendSizesAndRestoreRepaints) {
    HWND hwnd = shown_window();
    DefWindowProcA(hwnd, WM_PAINT, 0, 0);
    platform::minimize_window(hwnd);
    platform::minimize_window(hwnd);  // already minimised: nothing
    ASSERT_EQ(messages(), std::vector<UINT>{WM_SIZE});
    EXPECT_EQ(received[0].wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    EXPECT_EQ(received[0].lParam, 0);
    MSG m;
    InvalidateRect(hwnd, nullptr, TRUE);  // nothing to see, nothing to paint
    frontend.steps.push_back([] {});
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));

    platform::restore_window(hwnd);
    ASSERT_EQ(messages(), (std::vector<UINT>{WM_SIZE, WM_SIZE}));
    EXPECT_EQ(LOWORD(received[1].lParam), 342);
    EXPECT_EQ(HIWORD(received[1].lParam), 296);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
}

}  // namespace
}  // namespace orvantis::test
