#include "platform/headless/runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/faults.h"
#include "platform/headless/gdi_log.h"
#include "platform/headless/headless.h"

namespace orvantis::headless {

namespace {

constexpr const char* usage = "usage: orvantis-headless [--shots DIR] [--gdi-log FILE] [--fail NAME[:N]]... SCENARIO";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct Options {
    std::string shots;
    std::string gdi_log;
    std::string scenario;
};

// NAME[:N]: the N-th call of the service fails, the first by default.
void plan_failure(const std::string& spec, int* fail_pool_number) {
    const std::size_t colon = spec.find(':');
    const std::string name = spec.substr(0, colon);
    unsigned nth = 1;
    if (colon != std::string::npos) {
        const std::string count = spec.substr(colon + 1);
        if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(count) == 0) {
            throw UsageError("--fail " + spec + ": N must be a positive number");
        }
        nth = static_cast<unsigned>(std::stoul(count));
    }
    if (name == "pool") {
        *fail_pool_number = static_cast<int>(nth);
        return;
    }
    const std::optional<platform::Service> service = platform::service_named(name);
    if (!service) {
        throw UsageError("--fail " + spec +
                         ": NAME is one of RegisterClassA, CreateWindowExA, CreateCompatibleDC, "
                         "CreateCompatibleBitmap, LoadStringA, GetOpenFileNameA, GetSaveFileNameA, pool");
    }
    platform::fail_call(*service, nth);
}

Options parse_options(int argc, char** argv, int* fail_pool_number) {
    Options o;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
        const std::string option = argv[i];
        if (option == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) throw UsageError(option + " needs a value");
        const std::string value = argv[++i];
        if (option == "--shots") {
            o.shots = value;
        } else if (option == "--gdi-log") {
            o.gdi_log = value;
        } else if (option == "--fail") {
            plan_failure(value, fail_pool_number);
        } else {
            throw UsageError("unknown option " + option);
        }
    }
    if (i + 1 != argc) throw UsageError("one SCENARIO file is needed");
    o.scenario = argv[i];
    return o;
}

std::vector<Action> read_scenario(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ScenarioError(path + ": " + std::strerror(errno));
    return parse_scenario(in, path);
}

int run(const Options& o, std::FILE* transcript) {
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

int run_headless(int argc, char** argv, int* fail_pool_number, std::FILE* transcript) {
    try {
        return run(parse_options(argc, argv, fail_pool_number), transcript);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "orvantis-headless: %s\n%s\n", e.what(), usage);
    } catch (const ScenarioError& e) {
        std::fflush(transcript);
        std::fprintf(stderr, "orvantis-headless: %s\n", e.what());
    }
    return 2;
}

}  // namespace orvantis::headless
