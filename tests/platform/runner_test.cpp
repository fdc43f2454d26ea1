// The headless runner on a small program of its own: the scenario
// language, the delivery of actions, the transcript, planned failures,
// shots, the gdi log and the exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <png.h>
#include <string>
#include <vector>

#include "platform/core/faults.h"
#include "platform/core/state.h"
#include "platform/headless/runner.h"

// Defined by the program under test, which reads it at the start of WinMain. run() sets it for
// each scenario, so a value left by an earlier one has no effect.
extern int FailPoolNumber;

namespace orvantis::test {
namespace {

// What the transcript holds before the first action has any effect. The window is created 350 by
// 350 on the outside; 342x296 is its client area, so what surrounds it takes 8 across and 54 down.
const std::string shown = "title \"TINY\"\nshow\nsize 342x296\n";

// The `nth` call of `service` fails; "pool" makes the `nth` pool's allocation fail.
struct Planned {
    // Apart from "pool", this must be a name that service_named knows, because run() dereferences
    // the result directly.
    const char* service;
    // Counted from 1. For "pool" it becomes FailPoolNumber, where 0 would mean that no failure is
    // planned.
    unsigned nth;
};

// Gives each test a temporary folder of its own for the scenario, shots and log. run() prepares
// the state and the scenario file and then hands over to play(), which collects the results.
class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/orvantis-runner-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        platform::core::reset();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // The transcript is what the runner wrote to the stream it was given; the errors are what
    // reached stderr during the same call.
    struct Result {
        int code;
        std::string transcript;
        std::string errors;
    };

    // The reset comes first, so that the failures are planned on a fresh state. The scenario path
    // in the settings is always overwritten, which is why callers leave it empty.
    Result run(const std::string& scenario, std::vector<Planned> failures = {}, headless::Run settings = {}) {
        platform::core::reset();
        FailPoolNumber = 0;
        for (const Planned& f : failures) {
            if (std::string(f.service) == "pool") {
                FailPoolNumber = static_cast<int>(f.nth);
            } else {
                platform::fail_call(*platform::service_named(f.service), f.nth);
            }
        }
        settings.scenario = dir + "/scenario.scn";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before play() has it read.
        std::ofstream(settings.scenario) << scenario;
        return play(settings);
    }

    // Changes no platform state or planned failure, so a caller that skips run() has to reset for
    // itself.
    Result play(const headless::Run& settings) {
        std::FILE* out = std::tmpfile();
        testing::internal::CaptureStderr();
        const int code = headless::run_scenario(settings, out);
        Result r{code, "", testing::internal::GetCapturedStderr()};
        // Goes back to the start, and is also the repositioning that C requires between writing to
        // a stream and reading from it.
        std::rewind(out);
        // c is an int so that EOF stays distinct from a byte of value 0xff.
        for (int c; (c = std::fgetc(out)) != EOF;) r.transcript += static_cast<char>(c);
        std::fclose(out);
        return r;
    }

    std::string dir;
};

struct Case {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique in its table.
    const char* name;
    const char* scenario;
    std::vector<Planned> failures;
    std::string transcript;  // after the window is shown, unless it starts with '='
    int code;
};

class Scenarios : public Runner, public ::testing::WithParamInterface<Case> {};

TEST_P(Scenarios, PrintWhatAUserWouldSee) {
    const Case& c = GetParam();
    const Result r = run(c.scenario, c.failures);
    // "=exit 0\n" is compared as "exit 0\n" alone, for runs that end before a window is shown;
    // "exit 7\n" is compared with the title, show and size lines in front.
    const std::string expected = c.transcript[0] == '=' ? c.transcript.substr(1) : shown + c.transcript;
    EXPECT_EQ(r.transcript, expected);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.errors, "");
}

// The exit codes come from the small program: 7 from WM_DESTROY, 3 when WM_SIZE gets no bitmap, 0
// when WinMain returns before its loop. The path cases meet the dialog's 12-byte buffer: "no
// such.lin" has 11 characters and fits with its terminator, while "twelve.chars" has 12 and gives
// error 3003.
INSTANTIATE_TEST_SUITE_P(
    Runner, Scenarios,
    ::testing::Values(
        Case{"exit", "menu 1\n", {}, "exit 7\n", 7},
        Case{"close_box_when_the_actions_run_out", "", {}, "exit 7\n", 7},
        Case{"comments_and_blank_lines", "# start\n\n   # more\n  menu 1  \n", {}, "exit 7\n", 7},
        Case{"input_during_a_box_reaches_nothing",
             "menu 4\nmenu 1\ntype ab\nkey Left\nclose\nok\n",
             {},
             "message \"hello\"\nignored menu 1\nignored type ab\nignored key Left\nignored close\n"
             "menu 3 enabled\nexit 7\n",
             7},
        Case{"grayed_items", "menu 3\nmenu 7\nmenu 4\nok\nmenu 3\ncancel\n", {},
             "grayed 3\ngrayed 7\nmessage \"hello\"\nmenu 3 enabled\nsave-dialog \"*.lin\"\ntitle \"cancelled\"\n"
             "exit 7\n",
             7},
        Case{"open_returns_the_path_as_given", "menu 2\nopen no such.lin\n", {},
             "open-dialog \"*.lin\"\ntitle \"no such.lin\"\nexit 7\n", 7},
        Case{"a_path_longer_than_the_buffer_fails", "menu 2\nopen twelve.chars\nok\n", {},
             "open-dialog \"*.lin\"\nmessage \"failed 3003\"\nexit 7\n", 7},
        Case{"keys_without_a_character_do_not_end_a_poll", "menu 5\nkey Left\nkey F12\nkey Shift\nkey q\n", {},
             "title \"key q\"\nexit 7\n", 7},
        Case{"key_names_in_any_case", "menu 5\nkey LEFT\nkey f12\nkey space\n", {}, "title \"key  \"\nexit 7\n", 7},
        Case{"typed_ahead_keys_arrive_together", "menu 5\ntype xy\n", {}, "title \"key x\"\nexit 7\n", 7},
        Case{"a_wait_that_leaves_messages_queued_takes_the_next_action", "key F2\nmenu 3\nmenu 1\n", {},
             "grayed 3\ntitle \"awake\"\nexit 7\n", 7},
        Case{"minimise_and_restore", "minimize\nminimize\nrestore\nrestore\n", {}, "size 0x0\nsize 342x296\nexit 7\n",
             7},
        Case{"strings_come_from_the_script", "menu 6\n", {}, "title \"Line files (*.LIN)|*.LIN|\"\nexit 7\n", 7},
        Case{"planned_string_failure", "menu 6\n", {{"LoadStringA", 1}}, "title \"no string\"\nexit 7\n", 7},
        Case{"planned_class_failure", "", {{"RegisterClassA", 1}}, "=exit 0\n", 0},
        Case{"planned_window_failure", "ok\n", {{"CreateWindowExA", 1}}, "=message \"no window\"\nexit 0\n", 0},
        Case{"planned_bitmap_failure", "", {{"CreateCompatibleBitmap", 1}}, "exit 3\n", 3},
        Case{"planned_dialog_failure_on_the_second_call", "menu 2\ncancel\nmenu 2\nok\n",
             {{"GetOpenFileNameA", 2}},
             "open-dialog \"*.lin\"\ntitle \"cancelled\"\nmessage \"failed ffff\"\nexit 7\n", 7},
        Case{"planned_pool_failure", "ok\n", {{"pool", 2}}, "=message \"pool 2 failed\"\nexit 0\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct Stop {
    const char* name;
    const char* scenario;
    const char* error;  // part of the message on stderr
};

class Stops : public Runner, public ::testing::WithParamInterface<Stop> {};

// The status 2 is the runner's own, distinct from the 0, 3 and 7 of the small program. No exit
// line may appear, since the program did not end by itself.
TEST_P(Stops, ExitWithTwoAndSayWhy) {
    const Result r = run(GetParam().scenario);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.errors.find(GetParam().error), std::string::npos) << r.errors;
    EXPECT_EQ(r.transcript.find("exit"), std::string::npos);
}

// An open box or dialog must be answered by the scenario: running out of actions there is an
// error, whereas with nothing open the window is closed and the run ends with 7. An answer must
// also fit what is open, so 'save' is refused while menu 2 has an open dialog up.
INSTANTIATE_TEST_SUITE_P(
    Runner, Stops,
    ::testing::Values(Stop{"box_left_open", "menu 4\n", "actions ran out while a message box is open"},
                      Stop{"dialog_left_open", "menu 2\n", "actions ran out while a file dialog is open"},
                      Stop{"save_without_a_save_dialog", "menu 2\nsave x\n", "'save' while no save dialog is open"},
                      Stop{"ok_without_a_box", "ok\n", "'ok' while no message box is open"},
                      Stop{"unknown_action", "menu 1\ndance\n", "scenario.scn:2: unknown action 'dance'"},
                      Stop{"menu_out_of_range", "menu 9\n", "scenario.scn:1: menu takes an item number"},
                      Stop{"unknown_key", "key Enter\n",
                           "scenario.scn:1: unknown key 'Enter': a key is a printable character or one of Space, "
                           "Return, Escape, Tab, Backspace, Left, Right, Up, Down, Shift, Ctrl, Alt, F1 to F12\n"},
                      Stop{"argument_where_none_belongs", "ok now\n", "'ok' takes no argument"},
                      Stop{"shot_without_a_folder", "shot a\n", "needs --shots DIR"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Runner, AScenarioThatCannotBeReadStopsWithTheReason) {
    // The reasons are the system's own error texts. Reading /proc/self/mem from its start fails
    // because nothing is mapped at address 0.
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir, "Is a directory"},
        {"/proc/self/mem", "Input/output error"},  // opens, but reading it fails
        {dir + "/missing.scn", "No such file or directory"},
    };
    for (const auto& c : cases) {
        platform::core::reset();
        // Uses play(), because run() would write a readable scenario and replace the path.
        const Result r = play({c.path, "", ""});
        EXPECT_EQ(r.code, 2) << c.path;
        EXPECT_EQ(r.errors, "orvantis-headless: " + c.path + ": " + c.reason + "\n");
        EXPECT_EQ(r.transcript, "") << "nothing runs";
    }
}

TEST_F(Runner, ShotsAreTheClientPixels) {
    const Result r = run("shot first\n", {}, {"", dir + "/shots", ""});
    ASSERT_EQ(r.code, 7) << r.errors;
    png_image image{};
    // libpng's simplified reader wants the version set before the file is opened. The format is
    // chosen between opening and finishing, and PNG_IMAGE_SIZE depends on it, so the buffer can
    // only be sized after that.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir + "/shots/first.png").c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, 342u);
    ASSERT_EQ(image.height, 296u);
    // Packs three bytes into 0xRRGGBB. Rows follow each other without padding, as the row stride
    // of 0 given to png_image_finish_read asks for.
    auto at = [&](int x, int y) {
        const png_byte* p = &rgb[(static_cast<std::size_t>(y) * 342 + x) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    // The red diagonal inks both corners. At x = 1 it is at y = 295/341, about 0.87, which rounds
    // to 1, so the pixel at (1, 0) stays white.
    EXPECT_EQ(at(0, 0), 0xff0000);
    EXPECT_EQ(at(341, 295), 0xff0000);
    EXPECT_EQ(at(1, 0), 0xffffff);
    EXPECT_EQ(at(0, 295), 0xffffff);
}

TEST_F(Runner, GdiLogHasEveryLineOnTheSurfaceAndEveryCopy) {
    const std::string log = dir + "/gdi.log";
    const Result r = run("minimize\nrestore\n", {}, {"", "", log});
    ASSERT_EQ(r.code, 7) << r.errors;
    std::ifstream in(log);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // One paint gives one line and one copy; the white fill before them leaves no entry.
    // Minimising adds nothing, so two paints make up the whole log.
    const std::string paint = "solid 0 ff0000 0 0 341 295 0 0 341 295\nblt\n";
    EXPECT_EQ(text, paint + paint) << "painted when shown and when restored";
}

}  // namespace
}  // namespace orvantis::test
