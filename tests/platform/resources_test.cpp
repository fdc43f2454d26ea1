// The table generated from the program's resource script: its strings,
// its menu as a window gets it, and the menu's states.
#include <cstring>

#include "platform/core/faults.h"
#include "tests/platform/fixture.h"

namespace orvantis::test {
namespace {

// Menus and strings are numbered apart: 103 names the menu here, while the string cases below
// expect string 103 not to exist.
constexpr WORD main_menu = 103;
using platform::Input;

using Resources = Platform;

// The size passed in counts the terminator and the returned length does not. Size 12 therefore
// just holds the 11 characters of "kelmora.txt", size 6 leaves room for the five of "kelmo", and
// size 1 for the terminator alone.
TEST_F(Resources, StringsAreTheScriptsAndTruncateToTheBuffer) {
    struct Case {
        UINT id;
        int size;
        const char* text;
        int length;
    };
    const Case cases[] = {
        {100, 256, "Line files (*.LIN)|*.LIN|", 25},
        {101, 256, "*.lin", 5},
        {102, 256, "kelmora.txt", 11},
        {102, 12, "kelmora.txt", 11},  // exactly fits
        {102, 6, "kelmo", 5},
        {102, 1, "", 0},
        {103, 256, "", 0},  // no such string
    };
    for (const Case& c : cases) {
        char buffer[256];
        // The filler shows what the call really wrote: a missing terminator leaves x's behind the
        // text, and an untouched buffer cannot pass for the empty string.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(LoadStringA(nullptr, c.id, buffer, c.size), c.length) << c.id << " into " << c.size;
        EXPECT_STREQ(buffer, c.text) << c.id << " into " << c.size;
    }
}

TEST_F(Resources, PlannedStringFailureFailsThatCallOnly) {
    platform::fail_call(platform::Service::LoadString, 2);
    char buffer[256];
    EXPECT_EQ(LoadStringA(nullptr, 101, buffer, sizeof buffer), 5);
    EXPECT_EQ(LoadStringA(nullptr, 101, buffer, sizeof buffer), 0);
    // The buffer still held "*.lin" from the first call, so an empty string here means that the
    // failing call wrote a terminator itself.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(LoadStringA(nullptr, 101, buffer, sizeof buffer), 5);
}

TEST_F(Resources, TheWindowGetsTheMenuOfTheScript) {
    ASSERT_NE(make_window(main_menu), nullptr);
    ASSERT_EQ(frontend.created.size(), 1u);
    const platform::WindowSpec& spec = frontend.created[0];
    EXPECT_EQ(spec.title, "Test");
    EXPECT_EQ(spec.outer_width, 350);
    EXPECT_EQ(spec.outer_height, 350);
    ASSERT_EQ(spec.menu_bar.size(), 2u);
    // Only the compared fields, with equality, so that a popup is checked as one list and an
    // added, lost or reordered item fails too.
    struct Item {
        std::string text;
        UINT command;
        bool grayed;
        bool operator==(const Item& o) const {
            return text == o.text && command == o.command && grayed == o.grayed;
        }
    };
    auto items = [](const platform::Popup& p) {
        std::vector<Item> v;
        for (const auto& i : p.items) v.push_back({i.text, i.command, i.grayed});
        return v;
    };
    EXPECT_EQ(spec.menu_bar[0].text, "&File");
    EXPECT_EQ(items(spec.menu_bar[0]),
              (std::vector<Item>{{"&Load line list", 2, false}, {"&Save BSP tree", 3, true}, {"E&xit", 1, false}}));
    EXPECT_EQ(spec.menu_bar[1].text, "&Compile");
    EXPECT_EQ(items(spec.menu_bar[1]), (std::vector<Item>{{"&Compile", 4, false},
                                                           {"&Visible Compile", 5, false},
                                                           {"&Single-Step Compile", 6, false},
                                                           {"&Terminate Compile", 7, true}}));
}

TEST_F(Resources, GrayedItemsCannotBeChosenAndEnableReturnsThePreviousState) {
    HWND hwnd = shown_window(main_menu);
    HMENU menu = GetMenu(hwnd);
    ASSERT_NE(menu, nullptr);
    // Item 3 starts grayed in the script and the menu has no item 9, which is why the two refusals
    // differ.
    EXPECT_EQ(platform::choose_menu_item(hwnd, 3), Input::Grayed);
    EXPECT_EQ(platform::choose_menu_item(hwnd, 9), Input::Ignored);
    // The return value is the state before the call: the first call finds item 3 grayed, the
    // second finds it already enabled. An unknown item such as 9 gives -1.
    EXPECT_EQ(EnableMenuItem(menu, 3, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(menu, 3, MF_BYCOMMAND | MF_ENABLED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, 2, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, 9, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(platform::choose_menu_item(hwnd, 3), Input::Posted);
    EXPECT_EQ(platform::choose_menu_item(hwnd, 2), Input::Grayed);
    // Taking exactly the last three entries also shows that the call for item 9 and the two
    // choices after it told the front end nothing.
    const std::vector<std::string> told(frontend.seen.end() - 3, frontend.seen.end());
    EXPECT_EQ(told, (std::vector<std::string>{"menu 3 enabled", "menu 3 enabled", "menu 2 grayed"}))
        << "every call is shown, changed or not";
    MSG m;
    // The one choice answered Posted must be the first message out; the grayed and ignored ones
    // left nothing ahead of it.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_EQ(m.lParam, 0);
}

TEST_F(Resources, PlannedFailuresOfClassAndWindow) {
    platform::fail_call(platform::Service::RegisterClass, 1);
    EXPECT_EQ(make_window(), nullptr);
    // The second half starts from a fresh state, so the front end is installed again and the
    // failure planned only after the reset.
    platform::core::reset();
    platform::install_frontend(&frontend);
    platform::fail_call(platform::Service::CreateWindow, 1);
    EXPECT_EQ(make_window(), nullptr);
    EXPECT_TRUE(frontend.created.empty()) << "the front end never heard of it";
    frontend.refuse_windows = true;
    // Created directly, because make_window has already registered the class and a second
    // registration would fail before the front end could refuse.
    EXPECT_EQ(CreateWindowExA(0, "TEST", "Test", 0, 0, 0, 350, 350, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Resources, ClassesAreRegisteredOnceAndTitlesReachTheFrontEnd) {
    HWND hwnd = make_window();
    // make_window registered "TEST", so this differs from it in case only.
    WNDCLASSA again{};
    again.lpfnWndProc = procedure;
    again.lpszClassName = "test";
    EXPECT_EQ(RegisterClassA(&again), 0) << "class names ignore case";
    EXPECT_EQ(CreateWindowExA(0, "NONE", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    ASSERT_TRUE(SetWindowTextA(hwnd, "ORVANTIS - success - press a key"));
    EXPECT_EQ(frontend.seen.back(), "title ORVANTIS - success - press a key");
}

}  // namespace
}  // namespace orvantis::test
