// Message boxes and file dialogs: the owner disabled, paint and size
// still delivered, posted messages kept, answers, cancels and failures.
#include <algorithm>
#include <cstring>

#include "platform/core/faults.h"
#include "tests/platform/fixture.h"

namespace orvantis::test {
namespace {

// Exercises message boxes and file dialogs, calls that return only once they are answered, without
// a second thread. While such a call waits, the scripted front end runs the next queued step,
// which can act on the window or answer, cancel or fail what is open. Steps must therefore be
// queued before the call, and one of them has to end it, or the front end throws for lack of
// steps. The last tests remove the front end altogether.
constexpr WORD main_menu = 103;
using platform::Input;

using Modal = Platform;

TEST_F(Modal, BoxKeepsPostedMessagesDropsInputAndStillPaintsAndSizes) {
    HWND hwnd = shown_window(main_menu);
    // Default handling validates the window, so the WM_PAINT seen later comes from the first
    // step's InvalidateRect.
    DefWindowProcA(hwnd, WM_PAINT, 0, 0);
    PostMessageA(hwnd, WM_COMMAND, 42, 0);
    std::vector<Input> inputs;
    // One step runs per wait. The first leaves the window needing paint, the second changes its
    // size and the third closes the box, which gives WM_PAINT and then WM_SIZE.
    frontend.steps = {
        [&] {
            EXPECT_FALSE(platform::window_state(hwnd).enabled);
            EXPECT_EQ(platform::open_modal(), platform::Modal::MessageBox);
            inputs = {platform::choose_menu_item(hwnd, 2), platform::press_key(hwnd, 'A', 'a'),
                      platform::click_close_box(hwnd)};
            InvalidateRect(hwnd, nullptr, TRUE);
        },
        [&] { platform::minimize_window(hwnd); },
        [&] { platform::answer_message_box(IDOK); },
    };
    received.clear();
    EXPECT_EQ(MessageBoxA(hwnd, "Nothing to compile", "", MB_OK), IDOK);
    EXPECT_EQ(inputs, std::vector<Input>(3, Input::Ignored));
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_PAINT, WM_SIZE})) << "paint and size reach the disabled window";
    EXPECT_NE(std::find(frontend.seen.begin(), frontend.seen.end(), "box Nothing to compile"), frontend.seen.end());
    EXPECT_TRUE(platform::window_state(hwnd).enabled);
    EXPECT_EQ(platform::open_modal(), platform::Modal::None);

    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 42u) << "the posted message waited for the box to close";
    // The peek polls once before giving up, so it needs a step even though nothing should arrive.
    frontend.steps.push_back([] {});
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << "the dropped input was never queued";
}

TEST_F(Modal, OpenDialogGetsTheFiltersAndNameAndReturnsThePath) {
    HWND hwnd = shown_window();
    char file[32] = "*.lin";
    char title[32] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd;
    // Descriptions and patterns alternate, each ended by a zero. The literal's own terminator adds
    // the second zero that closes the list.
    ofn.lpstrFilter = "Line files (*.LIN)\0*.LIN\0All\0*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    frontend.steps = {[] { platform::answer_file_dialog("maps/room.lin"); }};
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_FALSE(frontend.dialog.save);
    EXPECT_EQ(frontend.dialog.file_name, "*.lin");
    ASSERT_EQ(frontend.dialog.filters.size(), 2u);
    EXPECT_EQ(frontend.dialog.filters[0].description, "Line files (*.LIN)");
    EXPECT_EQ(frontend.dialog.filters[0].pattern, "*.LIN");
    EXPECT_EQ(frontend.dialog.filters[1].pattern, "*");
    EXPECT_EQ(frontend.dialog.max_path, 32u);
    EXPECT_STREQ(file, "maps/room.lin");
    EXPECT_STREQ(title, "room.lin");
    // Both offsets count from the start of the path: "maps/" takes five characters, and "room."
    // five more.
    EXPECT_EQ(ofn.nFileOffset, 5);
    EXPECT_EQ(ofn.nFileExtension, 10);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// One way for a dialog to end: the step that ends it and the error code expected afterwards. The
// name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct DialogEnd {
    const char* name;
    std::function<void()> answer;
    DWORD error;
};

class DialogEnds : public Platform, public ::testing::WithParamInterface<DialogEnd> {};

TEST_P(DialogEnds, ReturnZeroWithTheirErrorAndLeaveTheBuffer) {
    HWND hwnd = shown_window();
    char file[16] = "kelmora.txt";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    frontend.steps = {GetParam().answer};
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), GetParam().error);
    EXPECT_STREQ(file, "kelmora.txt");
    EXPECT_TRUE(platform::window_state(hwnd).enabled);
}

// The long path has 18 characters and needs 19 bytes with its terminator, against a buffer of 16.
// Cancelling reports 0, so a failure given as 0 is reported as dialog_failure to keep the two
// apart, while a non-zero code passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Platform, DialogEnds,
    ::testing::Values(DialogEnd{"cancel", [] { platform::cancel_file_dialog(); }, 0},
                      DialogEnd{"path_longer_than_the_buffer",
                                [] { platform::answer_file_dialog("/a/path/of/sixteen"); }, FNERR_BUFFERTOOSMALL},
                      DialogEnd{"failure", [] { platform::fail_file_dialog(0); }, platform::dialog_failure},
                      DialogEnd{"failure_with_code", [] { platform::fail_file_dialog(0x3002); }, 0x3002}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Modal, AFittingPathOfExactlyTheBufferSucceeds) {
    HWND hwnd = shown_window();
    // Seven characters and the terminator fill all eight bytes, the longest path that fits.
    char file[8] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    frontend.steps = {[] { platform::answer_file_dialog("1234567"); }};
    EXPECT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(file, "1234567");
}

TEST_F(Modal, PlannedDialogFailureOpensNothing) {
    HWND hwnd = shown_window();
    char file[16] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    // The 2 picks the second call. The first opens normally and uses up the only step, so a second
    // dialog that waited would throw.
    platform::fail_call(platform::Service::GetOpenFileName, 2);
    frontend.steps = {[] { platform::cancel_file_dialog(); }};
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    const std::size_t shown = frontend.seen.size();
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_NE(CommDlgExtendedError(), 0u);
    EXPECT_EQ(frontend.seen.size(), shown) << "no dialog was opened";
}

TEST_F(Modal, WithoutAFrontEndBoxesAreAnsweredAndDialogsCancelled) {
    // With nobody to answer, the box returns IDOK at once and the dialog ends as if cancelled,
    // with no error code.
    platform::install_frontend(nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "Successful compile", "", MB_OK), IDOK);
    char file[16] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(Modal, WaitingWithoutAFrontEndStopsTheProgram) {
    // This style runs the test program afresh for the child process instead of continuing from a
    // bare fork. The death happens in that child, and its error output is matched against the
    // text.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::install_frontend(nullptr);
    MSG m;
    EXPECT_DEATH(GetMessageA(&m, nullptr, 0, 0), "no front end");
}

}  // namespace
}  // namespace orvantis::test
