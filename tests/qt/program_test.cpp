// The desktop program: the application's own WinMain on the Qt front end,
// driven through the real widgets from inside the program's loops. Each
// test runs the program once, so each runs in a process of its own.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "driver.h"
#include "platform/core/state.h"
#include "platform/qt/application.h"
#include "platform/qt/qt_frontend.h"
#include "src/model.h"
#include "widgets.h"

using namespace orvantis;

namespace {

// These must agree with the command numbers in resource_menu, by which the tests look their items
// up. The longer list of expected calls further down uses the same numbers written out.
constexpr UINT exit_item = 1, load_item = 2, save_item = 3, terminate_item = 7;
const QString wait_title = QStringLiteral("ORVANTIS - success - press a key");

// The Qt front end, noting what the program shows. After every
// EnableMenuItem it compares each item of the menu bar with the state
// that the calls so far give it.
class RecordingFrontend : public qt::QtFrontend {
public:
    // expected_ starts from the resource's grayed flags, so an item that the program has not
    // touched yet is compared too.
    RecordingFrontend() {
        for (const ResourceItem& r : resource_menu) expected_[r.command] = !r.grayed;
    }

    void set_menu_item(HWND hwnd, UINT command, bool grayed) override {
        // The base class goes first so that the menu bar already shows the change when it is
        // compared. The comparison runs inside the program's own call, where a failed QVERIFY
        // could not end the test, so differences are gathered as text and checked after the run.
        QtFrontend::set_menu_item(hwnd, command, grayed);
        calls.emplace_back(command, grayed);
        expected_[command] = !grayed;
        for (const ResourceItem& r : resource_menu) {
            if (menu_item(window(hwnd), r.command)->isEnabled() != expected_[r.command]) {
                mismatches << QStringLiteral("%1 after EnableMenuItem %2 of %3").arg(r.text).arg(calls.size()).arg(command);
            }
        }
    }
    void set_title(HWND hwnd, const std::string& title) override {
        QtFrontend::set_title(hwnd, title);
        titles.push_back(title);
    }
    void present(HWND hwnd, platform::PixelView pixels) override {
        QtFrontend::present(hwnd, pixels);
        // Counts the pictures shown. Steps save the count before an action and wait for a higher
        // one to know that the program has drawn again.
        ++presents;
    }
    void open_message_box(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
        QtFrontend::open_message_box(owner, text, caption, type);
        messages.push_back(text);
    }

    std::vector<std::pair<UINT, bool>> calls;  // command, grayed
    QStringList mismatches;
    std::vector<std::string> titles;
    std::vector<std::string> messages;
    int presents = 0;

private:
    std::map<UINT, bool> expected_;
};

// One run of the program with its driver.
class Run {
public:
    Run() { platform::install_frontend(&frontend); }
    // The body runs before the members are destroyed, so the platform layer lets go of the front
    // end while it still exists. A copy of Run would withdraw the front end of the original, hence
    // no copying.
    ~Run() { platform::install_frontend(nullptr); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Gives null before the program has created its window and after it is destroyed, so the first
    // condition of a run tests for that.
    QMainWindow* window() const { return frontend.window(hwndApp); }
    QWidget* view() const { return client_view(window()); }
    // The program has taken every message: what it does with a key has
    // been done.
    static bool all_taken() { return platform::core::state().queue.empty(); }
    // No box or dialog is open, on the screen or in the program.
    static bool takes_input() { return nothing_modal() && platform::window_state(hwndApp).enabled; }

    // Runs the program as `orvantis ARGS...` does.
    int start(std::vector<std::string> args = {}) {
        // argv[0] is the program name. The pointers taken below point into the strings of `args`,
        // which must not change after that; it is a by-value copy that lasts until WinMain
        // returns.
        args.insert(args.begin(), "orvantis");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        // main() gets a null pointer after the last argument too; args.size() does not count it.
        argv.push_back(nullptr);
        const int code = ReadCommandLine(static_cast<int>(args.size()), argv.data());
        // Any other result is returned as the exit code, with neither the driver nor the program
        // started.
        if (code != COMMAND_LINE_RUN) return code;
        // Must come before WinMain, which does not return until the program ends.
        driver.start();
        // Gives the instance handle an address that is not null and stays valid after this
        // function returns.
        static char instance;
        char command_line[] = "";
        return WinMain(reinterpret_cast<HINSTANCE>(&instance), nullptr, command_line, SW_SHOWDEFAULT);
    }

    // The steps that load `list` through the open dialog.
    void load(const QString& list) {
        // Only queues the steps; nothing happens until start(). The lambdas therefore hold `list`
        // by value, since the argument may be gone when they run. Tests append their own steps
        // after these.
        driver
            .when("the window is up", [this] { return window() != nullptr && window()->isActiveWindow(); },
                  [this] {
                      QCOMPARE(window()->windowTitle(), QStringLiteral("ORVANTIS"));
                      QVERIFY(!menu_item(window(), save_item)->isEnabled());
                      click_menu_item(window(), load_item);
                  })
            .when("the open dialog", [] { return open_file_dialog() != nullptr; },
                  [list] {
                      QFileDialog* dialog = open_file_dialog();
                      QCOMPARE(file_name_field(dialog), QStringLiteral("*.lin"));
                      QCOMPARE(dialog->nameFilters(), QStringList{"Line files (*.LIN)"});
                      type_and_accept(dialog, list);
                  })
            .when("the list is shown", [this] { return takes_input() && shows_drawing(window()); }, [] {});
    }

    RecordingFrontend frontend;
    Driver driver;
};

QString example(const char* name) { return QStringLiteral(ORVANTIS_SOURCE_DIR "/examples/") + name; }

QByteArray contents(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file, so a comparison of
    // two files also needs a check that one of them has content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The tests share one pattern: queue the steps, run the program to its end with start(), then
// check the exit code, the driver and what the front end noted. Steps may refer to a test's local
// variables because they run inside start(), while those variables still exist.
class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void load_compile_and_save_write_what_the_batch_compiler_writes_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("tree");
        QTest::newRow("room") << example("room.lin") << example("room.txt");
        QTest::newRow("cross") << example("cross.lin") << example("cross.txt");
    }

    void load_compile_and_save_write_what_the_batch_compiler_writes() {
        QFETCH(QString, list);
        QFETCH(QString, tree);
        QTemporaryDir folder;
        const QString saved = folder.filePath("tree");
        int presents = 0;
        Run run;
        run.load(list);
        run.driver.then("compile", [&] { type_menu_item(run.window(), 'C', 'C'); })
            .when("the compile's box", [] { return open_message_box() != nullptr; },
                  [&] {
                      QCOMPARE(open_message_box()->text(), QStringLiteral("Successful compile"));
                      QCOMPARE(open_message_box()->windowTitle(), QString());
                      // The program is minimised while its box is open, to check that its window
                      // procedure still gets sizes and paints while it waits for OK.
                      run.window()->showMinimized();
                  })
            .when("minimised under the box", [] { return Width == 0 && Height == 0; },
                  [&] {
                      // Taken while the window is minimised, so that a higher count later can only
                      // come from after the restore.
                      presents = run.frontend.presents;
                      run.window()->showNormal();
                  })
            .when("repainted under the box",
                  [&] { return Width > 0 && run.frontend.presents > presents && shows_drawing(run.window()); },
                  [] {
                      QVERIFY(open_message_box() != nullptr);
                      click_ok(open_message_box());
                  })
            .when("save enabled", [&] { return Run::takes_input() && menu_item(run.window(), save_item)->isEnabled(); },
                  [&] { type_menu_item(run.window(), 'F', 'S'); })
            .when("the save dialog", [] { return open_file_dialog() != nullptr; },
                  [&] {
                      QCOMPARE(file_name_field(open_file_dialog()), QStringLiteral("kelmora.txt"));
                      // The next condition asks for an enabled window as well as for the file,
                      // because the file can exist before the save is over.
                      type_and_accept(open_file_dialog(), saved);
                  })
            .when("saved", [&] { return Run::takes_input() && QFileInfo::exists(saved); },
                  [&] { type_menu_item(run.window(), 'F', 'X'); });
        QCOMPARE(run.start(), 0);
        QVERIFY(run.driver.finished());
        QCOMPARE(contents(saved), contents(tree));
        // Without this, two unreadable files would compare as equal.
        QVERIFY(!contents(tree).isEmpty());
        QCOMPARE(run.frontend.messages, std::vector<std::string>{"Successful compile"});
        QVERIFY2(run.frontend.mismatches.isEmpty(), qPrintable(run.frontend.mismatches.join("; ")));
    }

    void a_failed_load_shows_its_message_and_the_dialog_again_at_the_same_path() {
        const QString scenarios = QStringLiteral(ORVANTIS_SOURCE_DIR "/tests/scenarios");
        Run run;
        run.driver
            .when("the window is up", [&] { return run.window() != nullptr && run.window()->isActiveWindow(); },
                  [&] { type_menu_item(run.window(), 'F', 'L'); })
            .when("the open dialog", [] { return open_file_dialog() != nullptr; },
                  [&] { type_and_accept(open_file_dialog(), scenarios + "/empty.lin"); })
            .when("the load's box", [] { return open_message_box() != nullptr; },
                  [] {
                      QCOMPARE(open_message_box()->text(), QStringLiteral("Vertex list is empty"));
                      click_ok(open_message_box());
                  })
            .when("the dialog again", [] { return open_file_dialog() != nullptr; },
                  [&] {
                      // The dialog has to start from the path that failed, split into its folder
                      // here and its file name below.
                      QCOMPARE(open_file_dialog()->directory().absolutePath(), scenarios);
                      QCOMPARE(file_name_field(open_file_dialog()), QStringLiteral("empty.lin"));
                      open_file_dialog()->reject();
                  })
            .when("back in the window", [&] { return Run::takes_input() && !shows_drawing(run.window()); },
                  [&] { QVERIFY(!run.window()->windowHandle()->close()); });
        QCOMPARE(run.start(), 0);
        QVERIFY(run.driver.finished());
        QCOMPARE(run.frontend.messages, std::vector<std::string>{"Vertex list is empty"});
    }

    void a_file_given_loads_at_start_as_if_chosen_in_the_dialog() {
        Run run;
        run.driver.when("the list is shown",
                        [&] { return run.window() != nullptr && Run::takes_input() && shows_drawing(run.window()); },
                        [&] {
                            QCOMPARE(run.window()->windowTitle(), QStringLiteral("ORVANTIS"));
                            QVERIFY(!menu_item(run.window(), save_item)->isEnabled());
                            QVERIFY(menu_item(run.window(), load_item)->isEnabled());
                            QCOMPARE(numlinesegs, 5);
                            type_menu_item(run.window(), 'F', 'X');
                        });
        // Lets the relative name below be found. The current folder belongs to the whole process,
        // so it would carry over to a test run after this one.
        QVERIFY(QDir::setCurrent(example("")));
        QCOMPARE(run.start({"room.lin"}), 0);
        QVERIFY(run.driver.finished());
        QVERIFY(run.frontend.messages.empty());
        // The load makes a single menu call, which grays the save item again although it starts
        // out grayed. In these pairs true means grayed.
        QCOMPARE(run.frontend.calls, (std::vector<std::pair<UINT, bool>>{{save_item, true}}));
        QVERIFY2(run.frontend.mismatches.isEmpty(), qPrintable(run.frontend.mismatches.join("; ")));
    }

    void a_file_given_that_fails_to_load_shows_its_message_and_the_dialog_at_its_path() {
        Run run;
        run.driver
            .when("the load's box", [] { return open_message_box() != nullptr; },
                  [] {
                      QCOMPARE(open_message_box()->text(), QStringLiteral("Too many vertices; emptying list"));
                      click_ok(open_message_box());
                  })
            .when("the dialog", [] { return open_file_dialog() != nullptr; },
                  [] {
                      QCOMPARE(open_file_dialog()->directory().absolutePath(), QDir(example("")).absolutePath());
                      QCOMPARE(file_name_field(open_file_dialog()), QStringLiteral("room.lin"));
                      open_file_dialog()->reject();
                  })
            .when("back in the window", [&] { return Run::takes_input() && !shows_drawing(run.window()); },
                  [&] {
                      QVERIFY(!menu_item(run.window(), save_item)->isEnabled());
                      // Ends the program as the close box would: the widget refuses the close, and
                      // the program destroys the window itself on WM_CLOSE. Some last step like
                      // this is needed for start() to return.
                      QVERIFY(!run.window()->windowHandle()->close());
                  });
        // Pools of six records: the room's six vertices and the end marker
        // do not fit.
        QCOMPARE(run.start({"--pool", "6", example("room.lin").toStdString()}), 0);
        QVERIFY(run.driver.finished());
        QCOMPARE(run.frontend.messages, std::vector<std::string>{"Too many vertices; emptying list"});
        // A failed load makes the same single call as one that works.
        QCOMPARE(run.frontend.calls, (std::vector<std::pair<UINT, bool>>{{save_item, true}}));
    }

    void single_step_compile_steps_on_character_keys_and_terminates() {
        int steps = 0;
        Run run;
        run.load(example("cross.lin"));
        run.driver.then("single-step compile", [&] { type_menu_item(run.window(), 'C', 'S'); })
            .when("the first step", [&] { return Compiling && Run::all_taken() && run.frontend.presents > 0; },
                  [&] {
                      QVERIFY(menu_item(run.window(), terminate_item)->isEnabled());
                      QVERIFY(!menu_item(run.window(), load_item)->isEnabled());
                      // The count while the compile waits at its first step. Keys without a
                      // character must leave it as it is, and one character key must raise it by
                      // exactly one.
                      steps = run.frontend.presents;
                      // These give a WM_KEYDOWN but no WM_CHAR. The next step waits for the queue
                      // to empty, because only then would an unwanted step have been drawn.
                      for (Qt::Key key : {Qt::Key_Left, Qt::Key_F5, Qt::Key_Shift}) QTest::keyClick(run.view(), key);
                  })
            .when("keys without a character taken", &Run::all_taken,
                  [&] {
                      QCOMPARE(run.frontend.presents, steps);
                      QTest::keyClick(run.view(), Qt::Key_Space);
                  })
            .when("the second step", [&] { return run.frontend.presents == steps + 1 && Run::all_taken(); },
                  [&] { type_menu_item(run.window(), 'C', 'T'); })
            .when("the halt's box", [] { return open_message_box() != nullptr; },
                  [] {
                      QCOMPARE(open_message_box()->text(), QStringLiteral("Compile halted by user"));
                      click_ok(open_message_box());
                  })
            .when("the menu restored", [&] { return Run::takes_input() && menu_item(run.window(), load_item)->isEnabled(); },
                  [&] {
                      QVERIFY(!menu_item(run.window(), save_item)->isEnabled());
                      QVERIFY(!menu_item(run.window(), terminate_item)->isEnabled());
                      QVERIFY(!Compiling);
                      click_menu_item(run.window(), exit_item);
                  });
        QCOMPARE(run.start(), 0);
        QVERIFY(run.driver.finished());
        QCOMPARE(run.frontend.messages, std::vector<std::string>{"Compile halted by user"});
        QVERIFY2(run.frontend.mismatches.isEmpty(), qPrintable(run.frontend.mismatches.join("; ")));
    }

    void closing_during_a_step_wait_ends_the_program() {
        QPointer<QMainWindow> window;
        Run run;
        run.load(example("room.lin"));
        run.driver.then("single-step compile", [&] { type_menu_item(run.window(), 'C', 'S'); })
            .when("a step waits", [&] { return Compiling && Run::all_taken() && run.frontend.presents > 0; },
                  [&] {
                      window = run.window();
                      QVERIFY(!window->windowHandle()->close());  // refused: the program decides
                  });
        QCOMPARE(run.start(), 0);
        QVERIFY(run.driver.finished());
        QVERIFY(run.frontend.messages.empty());
        QVERIFY(run.window() == nullptr);
        // A widget may be deleted later than its window handle goes away, so hidden is accepted as
        // well as deleted.
        QVERIFY(window.isNull() || !window->isVisible());
    }

    void visible_compile_waits_for_a_character_key_at_the_end() {
        Run run;
        run.load(example("cross.lin"));
        run.driver.then("visible compile", [&] { type_menu_item(run.window(), 'C', 'V'); })
            .when("the final wait", [&] { return run.window()->windowTitle() == wait_title && Run::all_taken(); },
                  [&] {
                      // During the final wait even exit and terminate are grayed, so the click on
                      // exit below must have no effect.
                      for (const ResourceItem& r : resource_menu) {
                          QVERIFY2(!menu_item(run.window(), r.command)->isEnabled(), r.text);
                      }
                      QVERIFY(shows_drawing(run.window()));
                      click_menu_item(run.window(), exit_item);
                      QTest::keyClick(run.view(), Qt::Key_Down);
                  })
            .when("a key without a character taken", &Run::all_taken,
                  [&] {
                      // The click and the arrow key have been taken by now, and neither ended the
                      // wait or the program.
                      QCOMPARE(run.window()->windowTitle(), wait_title);
                      QVERIFY(platform::window_state(hwndApp).exists);
                      QTest::keyClick(run.view(), 'q');
                  })
            .when("the wait ends", [&] { return run.window()->windowTitle() == QStringLiteral("ORVANTIS") && !Compiling; },
                  [&] {
                      QVERIFY(menu_item(run.window(), save_item)->isEnabled());
                      QVERIFY(menu_item(run.window(), exit_item)->isEnabled());
                      QVERIFY(!menu_item(run.window(), terminate_item)->isEnabled());
                      QVERIFY(!run.window()->windowHandle()->close());
                  });
        QCOMPARE(run.start(), 0);
        QVERIFY(run.driver.finished());
        QVERIFY(run.frontend.messages.empty());
        // The list has no entry for the title given at creation; it begins with the wait title and
        // ends with the normal one put back.
        QCOMPARE(run.frontend.titles, (std::vector<std::string>{wait_title.toStdString(), "ORVANTIS"}));
        // Pairs of command and grayed, compared in exact order with nothing left out. Calls that
        // change nothing count too: {3, true} comes with the load and again when the compile
        // starts. Terminate, item 7, is enabled only from the start of the compile to the final
        // wait; the {7, true} at the end finds it grayed already. Exit, item 1, is grayed for the
        // wait alone.
        const std::vector<std::pair<UINT, bool>> calls = {
            {3, true},                                                     // the load
            {2, true},  {4, true},  {5, true}, {6, true}, {7, false}, {3, true},  // the compile starts
            {7, true},  {1, true},                                         // the final wait
            {1, false},                                                    // its key
            {2, false}, {4, false}, {5, false}, {6, false}, {7, true}, {3, false},  // the compile ends
        };
        QCOMPARE(run.frontend.calls, calls);
        QVERIFY2(run.frontend.mismatches.isEmpty(), qPrintable(run.frontend.mismatches.join("; ")));
    }
};

int main(int argc, char** argv) {
    // The application object has to exist before the front end makes widgets. As the result of
    // qExec is the exit code, a failed test makes the process fail.
    qt::Application application(argc, argv, "qt_program_tests");
    ProgramTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "program_test.moc"
