#include "platform/headless/runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "platform/headless/gdi_log.h"
#include "platform/headless/headless.h"

namespace orvantis::headless {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A folder, or a file that fails while it is read, is refused with the
// reason, as is one that cannot be opened.
std::vector<Action> read_scenario(const std::string& path) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw ScenarioError(path + ": " + std::strerror(errno));
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) text.append(buffer, n);
    if (std::ferror(file.get())) throw ScenarioError(path + ": " + std::strerror(errno));
    std::istringstream in(text);
    return parse_scenario(in, path);
}

int play(const Run& o, std::FILE* transcript) {
    std::vector<Action> actions = read_scenario(o.scenario);
    if (!o.shots.empty()) {
        std::error_code error;
        std::filesystem::create_directories(o.shots, error);
        if (error) throw ScenarioError(o.shots + ": " + error.message());
    }
    std::unique_ptr<std::FILE, FileCloser> log;
    std::unique_ptr<GdiLog> observer;
    if (!o.gdi_log.empty()) {
        log.reset(std::fopen(o.gdi_log.c_str(), "w"));
        if (!log) throw ScenarioError(o.gdi_log + ": " + std::strerror(errno));
        observer = std::make_unique<GdiLog>(log.get());
        platform::observe_gdi(observer.get());
    }
    HeadlessFrontend frontend(std::move(actions), transcript, o.shots);
    platform::install_frontend(&frontend);
    struct Restore {
        ~Restore() {
            platform::install_frontend(nullptr);
            platform::observe_gdi(nullptr);
        }
    } restore;

    static char instance;
    char command_line[] = "";
    const int code = WinMain(reinterpret_cast<HINSTANCE>(&instance), nullptr, command_line, SW_SHOWDEFAULT);
    std::fprintf(transcript, "exit %d\n", code);
    std::fflush(transcript);
    return code;
}

}  // namespace

int run_scenario(const Run& run, std::FILE* transcript) {
    try {
        return play(run, transcript);
    } catch (const ScenarioError& e) {
        std::fflush(transcript);
        std::fprintf(stderr, "orvantis-headless: %s\n", e.what());
    }
    return 2;
}

}  // namespace orvantis::headless
