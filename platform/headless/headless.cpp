/*
 * Plays a list of actions against the program and writes what a user would see to a transcript.
 * The layer calls process_events when the program waits or polls, and each such call takes one
 * action and turns it into calls back into the layer. Opening a box or dialog only prints a line;
 * a later action has to answer it. Input the window cannot take is logged as ignored, while an
 * answer that fits no open box or dialog throws ScenarioError. Once the list is used up, the close
 * box is clicked a single time.
 */
#include "platform/headless/headless.h"

#include <cstdarg>

#include "platform/headless/png_writer.h"

namespace orvantis::headless {

using namespace platform;

HeadlessFrontend::HeadlessFrontend(std::vector<Action> actions, std::FILE* transcript, std::string shots)
    : actions_(std::move(actions)), out_(transcript), shots_(std::move(shots)) {}

void HeadlessFrontend::line(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vfprintf(out_, format, args);
    va_end(args);
    std::fputc('\n', out_);
}

std::optional<ClientSize> HeadlessFrontend::create_window(HWND hwnd, const WindowSpec& spec) {
    // Later windows print their titles too, but actions and shots stay with the first.
    if (window_ == nullptr) window_ = hwnd;
    line("title \"%s\"", spec.title.c_str());
    return client_size;
}

void HeadlessFrontend::show_window(HWND hwnd) {
    line("show");
    const ClientSize client = window_state(hwnd).client;
    line("size %dx%d", client.width, client.height);
}

void HeadlessFrontend::destroy_window(HWND) {}

void HeadlessFrontend::set_title(HWND, const std::string& title) { line("title \"%s\"", title.c_str()); }

void HeadlessFrontend::set_menu_item(HWND, UINT command, bool grayed) {
    line("menu %u %s", command, grayed ? "grayed" : "enabled");
}

// Nothing is kept here, because take_shot asks the layer for the current pixels when it needs
// them.
void HeadlessFrontend::present(HWND, PixelView) {}

void HeadlessFrontend::process_events(Events how) {
    switch (how) {
    // This call comes before each look at the queue. Taking an action here would pile up input
    // before the program had handled the messages already waiting.
    case Events::Pending:
        return;
    case Events::Brief:
    case Events::Block:
    case Events::Stalled:
        // A WaitMessage that leaves queued messages waiting ends only on
        // new input, as on Windows: the user's next action.
        next_action();
        return;
    }
}

void HeadlessFrontend::open_message_box(HWND, const std::string& text, const std::string&, UINT) {
    line("message \"%s\"", text.c_str());
}

void HeadlessFrontend::open_file_dialog(HWND, const FileDialogSpec& spec) {
    line("%s \"%s\"", spec.save ? "save-dialog" : "open-dialog", spec.file_name.c_str());
}

void HeadlessFrontend::next_action() {
    if (next_ < actions_.size()) {
        // The index moves on before the action runs: if a window procedure called during it waits
        // for input itself, that wait gets the following action and not the same one again.
        act(actions_[next_++]);
        return;
    }
    // An open box or dialog has no default answer, so a scenario that ends inside one is an error.
    switch (open_modal()) {
    case Modal::MessageBox:
        throw ScenarioError("the actions ran out while a message box is open");
    case Modal::OpenDialog:
    case Modal::SaveDialog:
        throw ScenarioError("the actions ran out while a file dialog is open");
    case Modal::None:
        break;
    }
    // After the one click on the close box, a program that still waits would wait for ever.
    if (closed_at_end_) throw ScenarioError("the program still waits for input after its close box was clicked");
    if (!window_state(window_).exists) throw ScenarioError("the program waits for input, but its window is gone");
    closed_at_end_ = true;
    click_close_box(window_);
}

void HeadlessFrontend::act(const Action& a) {
    // Any open box or dialog blocks the window here, even one without an owner, for which the
    // layer would leave the window enabled.
    const bool blocked = open_modal() != Modal::None;
    switch (a.kind) {
    case ActionKind::Menu: {
        const Input result = blocked ? Input::Ignored : choose_menu_item(window_, a.command);
        if (result == Input::Grayed) line("grayed %u", a.command);
        if (result == Input::Ignored) line("ignored %s", a.text.c_str());
        return;
    }
    case ActionKind::Keys: {
        bool reached = !blocked;
        // The first key that is not posted holds back the rest: if the second of three is refused,
        // the first stays posted, the third is not tried, and one ignored line stands for the
        // whole action.
        for (const Key& k : a.keys) reached = reached && press_key(window_, k.virtual_key, k.character) == Input::Posted;
        if (!reached) line("ignored %s", a.text.c_str());
        return;
    }
    case ActionKind::Close:
        if (blocked || click_close_box(window_) != Input::Posted) line("ignored %s", a.text.c_str());
        return;
    case ActionKind::Open:
    case ActionKind::Save:
    case ActionKind::Cancel:
        answer_dialog(a);
        return;
    case ActionKind::Ok:
        if (open_modal() != Modal::MessageBox) throw ScenarioError("'ok' while no message box is open");
        answer_message_box(IDOK);
        return;
    case ActionKind::Minimize: {
        const WindowState w = window_state(window_);
        if (!w.exists || !w.visible) {
            line("ignored %s", a.text.c_str());
        } else if (!w.minimized) {
            // Printed before the call, because the program handles WM_SIZE inside it and whatever
            // that prints must come after. An already minimised window prints nothing.
            line("size 0x0");
            minimize_window(window_);
        }
        return;
    }
    case ActionKind::Restore: {
        const WindowState w = window_state(window_);
        if (!w.exists || !w.visible) {
            line("ignored %s", a.text.c_str());
        } else if (w.minimized) {
            // The layer reports 0 by 0 while the window is minimised, so the size to come is taken
            // from the constant.
            line("size %dx%d", client_size.width, client_size.height);
            restore_window(window_);
        }
        return;
    }
    case ActionKind::Shot:
        take_shot(a.argument);
        return;
    }
}

void HeadlessFrontend::answer_dialog(const Action& a) {
    const Modal open = open_modal();
    if (a.kind == ActionKind::Cancel) {
        if (open != Modal::OpenDialog && open != Modal::SaveDialog) {
            throw ScenarioError("'cancel' while no file dialog is open");
        }
        cancel_file_dialog();
        return;
    }
    const bool save = a.kind == ActionKind::Save;
    if (open != (save ? Modal::SaveDialog : Modal::OpenDialog)) {
        throw ScenarioError(save ? "'save' while no save dialog is open" : "'open' while no open dialog is open");
    }
    answer_file_dialog(a.argument);  // a path too long for the program's buffer fails the dialog
}

void HeadlessFrontend::take_shot(const std::string& name) {
    if (shots_.empty()) throw ScenarioError("'shot " + name + "' needs --shots DIR");
    // The view lasts only until the next call into the layer, so it is written out at once.
    const PixelView pixels = client_pixels(window_);
    if (pixels.width == 0 || pixels.height == 0) {
        throw ScenarioError("'shot " + name + "': the window shows nothing (not shown, minimised or gone)");
    }
    const std::string error = write_png(shots_ + "/" + name + ".png", pixels);
    if (!error.empty()) throw ScenarioError("'shot " + name + "': " + error);
}

}  // namespace orvantis::headless
