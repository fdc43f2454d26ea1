/*
 * Stands in for a front end without showing anything: window and drawing calls do nothing, message
 * boxes are answered with IDOK and file dialogs are cancelled.
 */
#include "platform/core/null_frontend.h"

#include <cstdio>
#include <cstdlib>

namespace orvantis::platform::core {

namespace {

class NullFrontend final : public Frontend {
public:
    std::optional<ClientSize> create_window(HWND, const WindowSpec&) override { return ClientSize{342, 296}; }
    void show_window(HWND) override {}
    void destroy_window(HWND) override {}
    void set_title(HWND, const std::string&) override {}
    void set_menu_item(HWND, UINT, bool) override {}
    void present(HWND, PixelView) override {}

    void process_events(Events how) override {
        // Only Block is fatal; Pending and Brief simply return, so a program that polls with
        // PeekMessageA runs on.
        if (how != Events::Block) return;
        // Nothing can ever arrive: waiting would hang the process.
        std::fputs("orvantis: the program waits for input, but no front end is installed\n", stderr);
        std::abort();
    }

    // Answers before returning, so the modal loop ends without ever asking for events.
    void open_message_box(HWND, const std::string&, const std::string&, UINT) override { answer_message_box(IDOK); }
    void open_file_dialog(HWND, const FileDialogSpec&) override { cancel_file_dialog(); }
};

}  // namespace

Frontend& null_frontend() {
    static NullFrontend frontend;
    return frontend;
}

}  // namespace orvantis::platform::core
