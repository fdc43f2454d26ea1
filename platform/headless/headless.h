// The headless front end: a window of 342 by 296 client pixels that nobody
// sees, driven by the actions of a scenario, telling on a transcript what
// a user would have seen.
#ifndef ORVANTIS_PLATFORM_HEADLESS_HEADLESS_H
#define ORVANTIS_PLATFORM_HEADLESS_HEADLESS_H

#include <cstdio>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/headless/scenario.h"

namespace orvantis::headless {

inline constexpr platform::ClientSize client_size{342, 296};

class HeadlessFrontend final : public platform::Frontend {
public:
    // `shots` is the folder of `shot`; empty when none was given.
    HeadlessFrontend(std::vector<Action> actions, std::FILE* transcript, std::string shots);

    std::optional<platform::ClientSize> create_window(HWND hwnd, const platform::WindowSpec& spec) override;
    void show_window(HWND hwnd) override;
    void destroy_window(HWND hwnd) override;
    void set_title(HWND hwnd, const std::string& title) override;
    void set_menu_item(HWND hwnd, UINT command, bool grayed) override;
    void present(HWND hwnd, platform::PixelView pixels) override;
    // Takes the next action whenever the program waits for input: with
    // nothing queued, in a modal loop, or in a WaitMessage that leaves
    // queued messages waiting. One action at a time.
    void process_events(platform::Events how) override;
    void open_message_box(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    void open_file_dialog(HWND owner, const platform::FileDialogSpec& spec) override;

private:
    void next_action();
    void act(const Action& action);
    void answer_dialog(const Action& action);
    void take_shot(const std::string& name);
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::vector<Action> actions_;
    std::size_t next_ = 0;
    bool closed_at_end_ = false;
    std::FILE* out_;
    std::string shots_;
    HWND window_ = nullptr;  // the first window made: the one the user sees
};

}  // namespace orvantis::headless

#endif
