// A fresh platform layer for each test, on a front end whose waits run the
// test's next step, and a window whose procedure records what it receives.
#ifndef ORVANTIS_TESTS_PLATFORM_FIXTURE_H
#define ORVANTIS_TESTS_PLATFORM_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/state.h"
#include "platform/frontend.h"

namespace orvantis::test {

using platform::ClientSize;
using platform::Events;

class ScriptedFrontend : public platform::Frontend {
public:
    // Run one at each wait (Brief, Block or Stalled); waiting with none left is a failure.
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    int blocks = 0, briefs = 0, stalls = 0;
    std::vector<std::string> seen;  // what the front end was asked to show
    std::vector<platform::WindowSpec> created;
    platform::FileDialogSpec dialog{};
    bool refuse_windows = false;

    std::optional<ClientSize> create_window(HWND, const platform::WindowSpec& spec) override {
        created.push_back(spec);
        if (refuse_windows) return std::nullopt;
        return ClientSize{342, 296};
    }
    void show_window(HWND) override { seen.push_back("show"); }
    void destroy_window(HWND) override { seen.push_back("destroy"); }
    void set_title(HWND, const std::string& title) override { seen.push_back("title " + title); }
    void set_menu_item(HWND, UINT command, bool grayed) override {
        seen.push_back("menu " + std::to_string(command) + (grayed ? " grayed" : " enabled"));
    }
    void present(HWND, platform::PixelView) override { seen.push_back("present"); }
    void process_events(Events how) override {
        if (how == Events::Pending) return;
        ++(how == Events::Block ? blocks : how == Events::Brief ? briefs : stalls);
        if (next >= steps.size()) throw std::runtime_error("the layer waited with no step left");
        steps[next++]();
    }
    void open_message_box(HWND, const std::string& text, const std::string&, UINT) override {
        seen.push_back("box " + text);
    }
    void open_file_dialog(HWND, const platform::FileDialogSpec& spec) override {
        dialog = spec;
        seen.push_back(std::string(spec.save ? "save " : "open ") + spec.file_name);
    }
};

// Records every message its window procedure gets; `on` may handle them.
class Platform : public ::testing::Test {
protected:
    void SetUp() override {
        platform::core::reset();
        platform::install_frontend(&frontend);
        current = this;
    }
    void TearDown() override {
        platform::core::reset();
        current = nullptr;
    }

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        current->received.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
        if (current->on) {
            if (const std::optional<LRESULT> r = current->on(hwnd, message, wParam, lParam)) return *r;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    // A class "TEST" with the white brush and `menu` (0 for none), and a
    // window of it, hidden.
    HWND make_window(WORD menu = 0) {
        WNDCLASSA cls{};
        cls.style = CS_HREDRAW | CS_VREDRAW;
        cls.lpfnWndProc = procedure;
        cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        cls.lpszMenuName = menu != 0 ? MAKEINTRESOURCEA(menu) : nullptr;
        cls.lpszClassName = "TEST";
        if (RegisterClassA(&cls) == 0) return nullptr;
        return CreateWindowExA(0, "TEST", "Test", WS_OVERLAPPED | WS_SYSMENU, CW_USEDEFAULT, 0, 350, 350, nullptr,
                               nullptr, nullptr, nullptr);
    }

    HWND shown_window(WORD menu = 0) {
        HWND hwnd = make_window(menu);
        ShowWindow(hwnd, SW_SHOWDEFAULT);
        received.clear();
        return hwnd;
    }

    std::vector<UINT> messages() const {
        std::vector<UINT> m;
        for (const MSG& msg : received) m.push_back(msg.message);
        return m;
    }

    ScriptedFrontend frontend;
    std::vector<MSG> received;
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> on;
    static inline Platform* current = nullptr;
};

}  // namespace orvantis::test

#endif
