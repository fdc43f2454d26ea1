// The Qt front end on the platform layer, without the application: a window
// of the program's class, style and menu, worked through its widgets.
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "driver.h"
#include "platform/core/state.h"
#include "platform/qt/application.h"
#include "platform/qt/qt_frontend.h"
#include "widgets.h"

using namespace orvantis;

namespace {

// What reached the window procedure, sent or dispatched, in order.
std::vector<MSG> delivered;

// Notes the message before default handling runs, so messages that DefWindowProcA sends in turn
// come later in the log. The close test relies on that default handling to have its window
// destroyed. Time and point are stored as zero and carry no information.
LRESULT CALLBACK record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    delivered.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Takes and dispatches what is queued, as a program's loop would.
void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // By the Win32 rules this turns a key press into a WM_CHAR on the queue, where the same
        // loop then finds it. Without it the key test would see WM_KEYDOWN alone.
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Pumps until the condition holds and gives up after five seconds, so a message that never comes
// fails a QVERIFY instead of hanging the run. The condition is asked before the first pump: if it
// holds already, nothing is taken from the queue.
bool pump_until(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 5000) return false;
        pump();
    }
    return true;
}

// The delivered messages of one kind from `from` on.
std::vector<MSG> delivered_of(UINT message, std::size_t from = 0) {
    // Tests take delivered.size() as a mark before an action and pass it as `from` to see only
    // what followed. A mark equal to the current size gives an empty result. The records are
    // copies, so later deliveries leave the result unchanged.
    std::vector<MSG> found;
    for (std::size_t i = from; i < delivered.size(); ++i) {
        if (delivered[i].message == message) found.push_back(delivered[i]);
    }
    return found;
}

// Packs a size as WM_SIZE carries it, height in the high 16 bits and width in the low ones: 350 by
// 300 gives 300 * 65536 + 350 = 19661150. A width of 65536 or more would spill into the height.
LPARAM size_lparam(int width, int height) { return static_cast<LPARAM>((height << 16) | width); }

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // False lets the event go on to the widget; true would swallow the paint being counted.
        return false;
    }
};

// Builds the record for the two file dialogs. It stores the `file` and `filter` pointers without
// copying the text, so both buffers must outlive the dialog call. `file` holds the suggested name
// on entry and the chosen path on success.
OPENFILENAMEA dialog_record(HWND owner, char* file, DWORD size, const char* filter, DWORD flags) {
    OPENFILENAMEA ofn;
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    // Filter indexes count from 1, so 1 selects the first pair and 0 goes with having no filter.
    ofn.nFilterIndex = filter != nullptr ? 1 : 0;
    ofn.lpstrFile = file;
    ofn.nMaxFile = size;
    ofn.Flags = flags;
    return ofn;
}

QString examples() { return QStringLiteral(ORVANTIS_SOURCE_DIR "/examples"); }

}  // namespace

// QTest calls init() before and cleanup() after each test function and each data row, so a test
// starts with its own front end, its own window and an empty message log. The tests then act on
// the widgets and compare what reached the window procedure or the platform state.
class FrontendTest : public QObject {
    Q_OBJECT

    std::unique_ptr<qt::QtFrontend> frontend_;
    HWND hwnd_ = nullptr;
    QMainWindow* window_ = nullptr;

private slots:
    void init() {
        platform::core::reset();
        delivered.clear();
        frontend_ = std::make_unique<qt::QtFrontend>();
        // The front end has to be in place before the window is created, since window_ is looked
        // up in it below. The platform layer gets a plain pointer; frontend_ remains the owner.
        platform::install_frontend(frontend_.get());
        WNDCLASSA cls{};
        cls.style = CS_HREDRAW | CS_VREDRAW;
        cls.lpfnWndProc = record;
        cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        cls.lpszMenuName = MAKEINTRESOURCEA(103);
        cls.lpszClassName = "ORVANTIS";
        QVERIFY(RegisterClassA(&cls) != 0);
        // 350 by 350 is the outer size, frame and title bar included. The style leaves out
        // WS_MAXIMIZEBOX and a sizing border, which the first test looks for in the Qt window
        // flags and size limits.
        hwnd_ = CreateWindowExA(0, "ORVANTIS", "ORVANTIS", WS_OVERLAPPED | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                                0, 350, 350, nullptr, nullptr, nullptr, nullptr);
        QVERIFY(hwnd_ != nullptr);
        ShowWindow(hwnd_, SW_SHOWDEFAULT);
        window_ = frontend_->window(hwnd_);
        QVERIFY(window_ != nullptr);
        QVERIFY(pump_until([&] { return window_->isVisible() && QApplication::focusWidget() != nullptr; }));
    }

    void cleanup() {
        // The order matters: the pointer is withdrawn before the front end it refers to is
        // destroyed, and the platform state is cleared last for the next test.
        platform::install_frontend(nullptr);
        frontend_.reset();
        platform::core::reset();
    }

    void outer_size_is_fixed_with_the_frame_and_the_client_is_below_the_menu_bar() {
        QCOMPARE(window_->frameGeometry().size(), QSize(350, 350));
        QVERIFY(window_->frameGeometry() != window_->geometry());  // the platform reports a frame
        QCOMPARE(window_->minimumSize(), window_->maximumSize());
        const Qt::WindowFlags flags = window_->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(window_->windowTitle(), QStringLiteral("ORVANTIS"));

        QWidget* view = client_view(window_);
        // QRect::bottom() is the last row inside the rectangle, so the next row down is bottom() +
        // 1. A menu bar in rows 0 to 21 puts the client view's top at 22.
        QCOMPARE(view->geometry().top(), window_->menuBar()->geometry().bottom() + 1);
        QCOMPARE(view->geometry().bottom(), window_->height() - 1);
        QCOMPARE(view->width(), window_->width());
        const platform::ClientSize client = platform::window_state(hwnd_).client;
        QCOMPARE(QSize(client.width, client.height), view->size());
        // The window procedure was told that size last.
        const std::vector<MSG> sizes = delivered_of(WM_SIZE);
        QVERIFY(!sizes.empty());
        QCOMPARE(sizes.back().lParam, size_lparam(view->width(), view->height()));
        RECT rect;
        GetClientRect(hwnd_, &rect);
        QCOMPARE(QSize(rect.right, rect.bottom), view->size());
    }

    void menu_bar_holds_the_resource_menu_and_follows_every_enable_menu_item() {
        QStringList titles;
        for (QAction* popup : window_->menuBar()->actions()) titles << popup->text();
        QCOMPARE(titles, QStringList({"&File", "&Compile"}));
        QCOMPARE(menu_items(window_).size(), std::size(resource_menu));

        std::map<UINT, bool> enabled;
        for (const ResourceItem& r : resource_menu) enabled[r.command] = !r.grayed;
        const std::pair<UINT, UINT> calls[] = {{3, MF_ENABLED}, {2, MF_GRAYED}, {7, MF_ENABLED}, {7, MF_ENABLED},
                                               {2, MF_ENABLED}, {1, MF_GRAYED}, {3, MF_GRAYED},  {1, MF_ENABLED}};
        // Step -1 checks the menu before any call. The cast keeps the comparison signed: against
        // an unsigned size, -1 would become a huge number and the loop would not run at all.
        for (int step = -1; step < static_cast<int>(std::size(calls)); ++step) {
            if (step >= 0) {
                EnableMenuItem(GetMenu(hwnd_), calls[step].first, MF_BYCOMMAND | calls[step].second);
                enabled[calls[step].first] = calls[step].second == MF_ENABLED;
            }
            for (const ResourceItem& r : resource_menu) {
                QAction* item = menu_item(window_, r.command);
                QVERIFY2(item != nullptr, r.text);
                QVERIFY2(item->isEnabled() == enabled[r.command],
                         qPrintable(QStringLiteral("%1 after call %2").arg(r.text).arg(step + 1)));
            }
        }
    }

    void menu_items_post_commands_only_when_enabled() {
        click_menu_item(window_, 3);  // "&Save BSP tree", grayed
        pump();
        QVERIFY(delivered_of(WM_COMMAND).empty());

        // One choice is made with the mouse and two with the keyboard. The three commands must
        // arrive in the order of the choices, here 2, 5 and 1.
        click_menu_item(window_, 2);
        type_menu_item(window_, 'C', 'V');
        type_menu_item(window_, 'F', 'X');
        QVERIFY(pump_until([] { return delivered_of(WM_COMMAND).size() == 3; }));
        const std::vector<MSG> commands = delivered_of(WM_COMMAND);
        QCOMPARE(commands[0].wParam, WPARAM{2});
        QCOMPARE(commands[1].wParam, WPARAM{5});
        QCOMPARE(commands[2].wParam, WPARAM{1});
        QCOMPARE(commands[0].lParam, LPARAM{0});
        QVERIFY(nothing_modal());
    }

    // QTest pairs this function with the test of the same name without `_data`. QFETCH needs the
    // exact column type, hence the casts of the Qt enums to int and the u suffix on the key codes.
    void key_presses_become_keydown_and_char_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("virtual_key");
        QTest::addColumn<int>("character");  // -1: no WM_CHAR
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, keypad = Qt::KeypadModifier;
        QTest::newRow("letter") << int(Qt::Key_A) << none << "a" << 0x41u << int('a');
        QTest::newRow("capital") << int(Qt::Key_A) << shift << "A" << 0x41u << int('A');
        QTest::newRow("digit") << int(Qt::Key_5) << none << "5" << 0x35u << int('5');
        QTest::newRow("shifted digit") << int(Qt::Key_Exclam) << shift << "!" << 0x31u << int('!');
        // The keypad modifier is what tells this 7 from the one in the digit row: the expected key
        // is 0x60 + 7 = 0x67 and not 0x37.
        QTest::newRow("keypad digit") << int(Qt::Key_7) << keypad << "7" << 0x67u << int('7');
        QTest::newRow("punctuation") << int(Qt::Key_Period) << none << "." << 0xBEu << int('.');
        QTest::newRow("latin-1") << int(Qt::Key_Eacute) << none << QString(QChar(0xE9)) << 0xE7u << 0xE9;
        QTest::newRow("space") << int(Qt::Key_Space) << none << " " << 0x20u << 32;
        QTest::newRow("return") << int(Qt::Key_Return) << none << "\r" << 0x0Du << 13;
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << keypad << "\r" << 0x0Du << 13;
        QTest::newRow("escape") << int(Qt::Key_Escape) << none << "\x1b" << 0x1Bu << 27;
        QTest::newRow("tab") << int(Qt::Key_Tab) << none << "\t" << 0x09u << 9;
        // Qt reports Shift+Tab as a key of its own, here with no text. Tab's key code and
        // character 9 are expected all the same, so the character cannot be taken from the event's
        // text.
        QTest::newRow("shift tab") << int(Qt::Key_Backtab) << shift << "" << 0x09u << 9;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << "\b" << 0x08u << 8;
        QTest::newRow("left") << int(Qt::Key_Left) << none << "" << 0x25u << -1;
        QTest::newRow("down") << int(Qt::Key_Down) << none << "" << 0x28u << -1;
        QTest::newRow("f5") << int(Qt::Key_F5) << none << "" << 0x74u << -1;
        QTest::newRow("f12") << int(Qt::Key_F12) << none << "" << 0x7Bu << -1;
        QTest::newRow("shift") << int(Qt::Key_Shift) << shift << "" << 0x10u << -1;
        QTest::newRow("ctrl") << int(Qt::Key_Control) << int(Qt::ControlModifier) << "" << 0x11u << -1;
        QTest::newRow("alt") << int(Qt::Key_Alt) << int(Qt::AltModifier) << "" << 0x12u << -1;
        // This row and the delete row carry text but expect no WM_CHAR, so text in the event is
        // not enough to make a character.
        QTest::newRow("ctrl+a") << int(Qt::Key_A) << int(Qt::ControlModifier) << "\x01" << 0x41u << -1;
        QTest::newRow("delete") << int(Qt::Key_Delete) << none << "\x7f" << 0x2Eu << -1;
    }

    void key_presses_become_keydown_and_char() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(uint, virtual_key);
        QFETCH(int, character);
        QWidget* focus = QApplication::focusWidget();
        QCOMPARE(focus, client_view(window_));
        QTest::sendKeyEvent(QTest::Press, focus, static_cast<Qt::Key>(key), text,
                            static_cast<Qt::KeyboardModifiers>(modifiers));
        pump();
        QCOMPARE(QApplication::focusWidget(), focus);  // Tab moved nothing
        // A modifier goes down first, as on a keyboard, with a key of its own.
        const std::vector<MSG> downs = delivered_of(WM_KEYDOWN);
        QVERIFY(!downs.empty());
        QCOMPARE(downs.back().wParam, WPARAM{virtual_key});
        const std::vector<MSG> chars = delivered_of(WM_CHAR);
        if (character < 0) {
            QVERIFY(chars.empty());
        } else {
            QCOMPARE(chars.size(), std::size_t{1});
            QCOMPARE(chars[0].wParam, WPARAM(character));
        }
    }

    void close_box_posts_close_and_the_window_stays_until_destroyed() {
        QPointer<QMainWindow> window = window_;
        QVERIFY(!window_->windowHandle()->close());
        QVERIFY(window_->isVisible());
        QVERIFY(platform::window_state(hwnd_).exists);
        pump();  // WM_CLOSE, whose default handling destroys the window
        QCOMPARE(delivered_of(WM_CLOSE).size(), std::size_t{1});
        QCOMPARE(delivered_of(WM_DESTROY).size(), std::size_t{1});
        QVERIFY(!platform::window_state(hwnd_).exists);
        QVERIFY(frontend_->window(hwnd_) == nullptr);
        // The widget has to be gone only after this second pump, which leaves room for a deletion
        // that is put off until events are processed.
        pump();
        QVERIFY(window.isNull());
        for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!w->isVisible());
    }

    void minimise_and_restore_send_size_and_restore_repaints() {
        const QSize full = client_view(window_)->size();
        const std::size_t before = delivered.size();
        window_->showMinimized();
        QVERIFY(pump_until([&] { return !delivered_of(WM_SIZE, before).empty(); }));
        QCOMPARE(delivered_of(WM_SIZE, before).back().wParam, WPARAM{SIZE_MINIMIZED});
        QCOMPARE(delivered_of(WM_SIZE, before).back().lParam, LPARAM{0});
        QCOMPARE(platform::window_state(hwnd_).client.width, 0);

        const std::size_t restored = delivered.size();
        window_->showNormal();
        QVERIFY(pump_until([&] { return !delivered_of(WM_PAINT, restored).empty(); }));
        const std::vector<MSG> sizes = delivered_of(WM_SIZE, restored);
        QCOMPARE(sizes.size(), std::size_t{1});
        QCOMPARE(sizes[0].wParam, WPARAM{SIZE_RESTORED});
        QCOMPARE(sizes[0].lParam, size_lparam(full.width(), full.height()));
    }

    void drawing_shows_at_once_at_gdi_flush() {
        QWidget* view = client_view(window_);
        PaintCounter counter;
        view->installEventFilter(&counter);
        HDC dc = GetDC(hwnd_);
        PatBlt(dc, 10, 20, 30, 40, BLACKNESS);
        // Counted just before the flush and compared just after, and before grab(), which makes
        // the view paint by itself.
        const int before = counter.paints;
        GdiFlush();  // no event is processed in between
        QVERIFY(counter.paints > before);
        ReleaseDC(hwnd_, dc);
        const QImage shown = view->grab().toImage();
        // The block covers columns 10 to 39 (10 + 30 - 1) and rows 20 to 59 (20 + 40 - 1). The
        // first two probes are its corners, the last two lie just outside. The mask drops the
        // alpha byte.
        QCOMPARE(shown.pixel(10, 20) & 0xffffff, 0u);
        QCOMPARE(shown.pixel(39, 59) & 0xffffff, 0u);
        QCOMPARE(shown.pixel(40, 60) & 0xffffff, 0xffffffu);
        QCOMPARE(shown.pixel(9, 20) & 0xffffff, 0xffffffu);
    }

    void message_box_is_waited_for_while_size_and_paint_still_arrive() {
        // MessageBoxA does not return until the box is closed, so the steps are set up first and
        // run from inside its wait. `opened` is the log mark that the later conditions count from.
        std::size_t opened = 0;
        Driver driver;
        driver
            .when("the box opens", [] { return open_message_box() != nullptr; },
                  [&] {
                      QMessageBox* box = open_message_box();
                      // A failed check in a step leaves only this lambda, not the test function;
                      // QTest still records the failure.
                      QCOMPARE(box->text(), QStringLiteral("Successful compile"));
                      QCOMPARE(box->windowTitle(), QString());
                      QCOMPARE(box->buttons().size(), 1);
                      QCOMPARE(box->standardButtons(), QMessageBox::Ok);
                      QCOMPARE(box->parentWidget(), window_);
                      QCOMPARE(box->windowModality(), Qt::WindowModal);
                      QVERIFY(!platform::window_state(hwnd_).enabled);
                      opened = delivered.size();
                      window_->showMinimized();
                  })
            .when("WM_SIZE while minimised", [&] { return !delivered_of(WM_SIZE, opened).empty(); },
                  [&] {
                      opened = delivered.size();
                      window_->showNormal();
                  })
            .when("WM_PAINT after restoring", [&] { return !delivered_of(WM_PAINT, opened).empty(); },
                  [] { click_ok(open_message_box()); });
        driver.start();
        QCOMPARE(MessageBoxA(hwnd_, "Successful compile", "", MB_OK), IDOK);
        QVERIFY(driver.finished());
        QVERIFY(platform::window_state(hwnd_).enabled);
        pump();
        QVERIFY(nothing_modal());
        QVERIFY(window_->findChildren<QMessageBox*>().isEmpty());
    }

    void open_dialog_takes_only_an_existing_file_and_reopens_at_the_last_path() {
        char file[256] = "*.lin";
        // Pairs of description and pattern, each ended by a null character. The literal's own
        // closing null gives the second one in a row that ends the list.
        const char filter[] = "Line files (*.LIN)\0*.LIN\0";
        OPENFILENAMEA ofn = dialog_record(hwnd_, file, sizeof file, filter, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
        const QString room = examples() + "/room.lin";
        QPointer<QFileDialog> dialog;
        Driver driver;
        driver
            .when("the dialog opens", [] { return open_file_dialog() != nullptr; },
                  [&] {
                      dialog = open_file_dialog();
                      QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
                      QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
                      QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
                      QCOMPARE(dialog->nameFilters(), QStringList{"Line files (*.LIN)"});
                      QCOMPARE(file_name_field(dialog), QStringLiteral("*.lin"));
                      QCOMPARE(dialog->directory().absolutePath(), QDir::currentPath());
                      QCOMPARE(dialog->parentWidget(), window_);
                      type_and_accept(dialog, examples() + "/missing.lin");
                  })
            .when("a missing file is refused", [] { return open_file_dialog() != nullptr; },
                  [&] {
                      // Comparing with the remembered pointer shows that the same dialog stayed
                      // open, and not that it closed and a new one came up.
                      QCOMPARE(open_file_dialog(), dialog.data());
                      type_and_accept(dialog, "/no/such/folder/room.lin");
                  })
            .when("a missing folder is refused", [] { return open_file_dialog() != nullptr; },
                  [&] {
                      QCOMPARE(open_file_dialog(), dialog.data());
                      type_and_accept(dialog, room);
                  });
        driver.start();
        QVERIFY(GetOpenFileNameA(&ofn));
        QVERIFY(driver.finished());
        QCOMPARE(QString::fromLocal8Bit(file), room);

        Driver again;
        // `file` now holds the full path of the first choice, and the same record is used again.
        // The dialog has to split that path into folder and file name.
        again.when("the dialog opens again", [] { return open_file_dialog() != nullptr; },
                   [&] {
                       QCOMPARE(open_file_dialog()->directory().absolutePath(), examples());
                       QCOMPARE(file_name_field(open_file_dialog()), QStringLiteral("room.lin"));
                       open_file_dialog()->reject();
                   });
        again.start();
        QVERIFY(!GetOpenFileNameA(&ofn));
        QVERIFY(again.finished());
        // The call returns false both on cancel and on failure; an error of 0 marks a cancel.
        QCOMPARE(CommDlgExtendedError(), DWORD{0});
    }

    void save_dialog_replaces_without_asking_and_adds_no_extension() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString old = folder.filePath("old.txt");
        {
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        for (const QString& target : {old, folder.filePath("tree")}) {
            char file[256] = "kelmora.txt";
            OPENFILENAMEA ofn = dialog_record(hwnd_, file, sizeof file, nullptr, OFN_PATHMUSTEXIST);
            QPointer<QFileDialog> dialog;
            Driver driver;
            driver
                .when("the dialog opens", [] { return open_file_dialog() != nullptr; },
                      [&] {
                          dialog = open_file_dialog();
                          QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
                          QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
                          QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
                          QCOMPARE(file_name_field(dialog), QStringLiteral("kelmora.txt"));
                          type_and_accept(dialog, "/no/such/folder/tree.txt");
                      })
                .when("a missing folder is refused", [] { return open_file_dialog() != nullptr; },
                      [&] {
                          QCOMPARE(open_file_dialog(), dialog.data());
                          // A question before replacing would be left
                          // unanswered: the step limit would end the test.
                          type_and_accept(dialog, target);
                      });
            driver.start();
            QVERIFY(GetSaveFileNameA(&ofn));
            QVERIFY(driver.finished());
            // For the second target this fails if `.txt` from the suggested name, or any other
            // ending, were added.
            QCOMPARE(QString::fromLocal8Bit(file), target);
        }
    }

    void a_path_longer_than_the_buffer_fails_the_dialog() {
        QTemporaryDir folder;
        // The buffer has room for 255 characters and the closing null. 250 letters and a slash
        // leave 4 for the folder, which a temporary folder's full path exceeds. The name alone
        // stays under the usual 255-character limit for a file name.
        const QString target = folder.filePath(QString(250, 'x'));
        char file[256] = "kelmora.txt";
        OPENFILENAMEA ofn = dialog_record(hwnd_, file, sizeof file, nullptr, OFN_PATHMUSTEXIST);
        Driver driver;
        driver.when("the dialog opens", [] { return open_file_dialog() != nullptr; },
                    [&] { type_and_accept(open_file_dialog(), target); });
        driver.start();
        QVERIFY(!GetSaveFileNameA(&ofn));
        QCOMPARE(CommDlgExtendedError(), DWORD{FNERR_BUFFERTOOSMALL});
        QCOMPARE(QString::fromLocal8Bit(file), QStringLiteral("kelmora.txt"));
    }
};

int main(int argc, char** argv) {
    // Qt needs its application object before any widget is made. qExec returns a nonzero value
    // when a test fails, and that becomes the exit code of the process.
    qt::Application application(argc, argv, "qt_frontend_tests");
    FrontendTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "frontend_test.moc"
