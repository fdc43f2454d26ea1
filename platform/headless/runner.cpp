/*
 * Plays one run: reads the scenario, makes the folder for the shots, sets up the drawing log when
 * one is wanted, installs the front end and calls WinMain, then saves the log and writes the exit
 * code to the transcript. Failures travel as ScenarioError, which run_scenario turns into a
 * message and the result 2. The layer is given pointers to objects that play owns, so the order in
 * which play's locals are destroyed matters.
 */
#include "platform/headless/runner.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "platform/headless/gdi_log.h"
#include "platform/headless/headless.h"
#include "platform/save.h"

namespace orvantis::headless {

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The drawing log, formed in memory and saved whole at the end of the run
// through the one safe save, like every file a tool writes.
class MemoryLog {
public:
    // data_ and size_ are declared before stream_, so their initialisers have run before
    // open_memstream gets their addresses.
    MemoryLog() : stream_(open_memstream(&data_, &size_)) {
        if (stream_ == nullptr) throw ScenarioError(std::string("the drawing log: ") + std::strerror(errno));
    }
    ~MemoryLog() {
        // fclose may still write to the buffer, so the free has to follow it.
        std::fclose(stream_);
        std::free(data_);
    }
    // The stream holds the addresses of this object's members, so the object must not be copied.
    MemoryLog(const MemoryLog&) = delete;
    MemoryLog& operator=(const MemoryLog&) = delete;
    std::FILE* stream() const { return stream_; }
    void save(const std::string& path) {
        char reason[256] = "";
        // data_ and size_ are brought up to date only by a flush or a close of the stream.
        if (std::fflush(stream_) != 0) throw ScenarioError(path + ": " + std::strerror(errno));
        if (SaveFileSafely(path.c_str(), data_, size_, SAVE_TEXT, reason, sizeof reason) != SAVE_DONE)
            throw ScenarioError(path + ": " + reason);
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

// A folder, or a file that fails while it is read, is refused with the
// reason, as is one that cannot be opened.
std::vector<Action> read_scenario(const std::string& path) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw ScenarioError(path + ": " + std::strerror(errno));
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) text.append(buffer, n);
    // fread returns 0 at the end and on an error alike; on Linux a folder opens and fails only
    // when read.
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
    // Declared before the observer, so that the stream outlives it.
    std::unique_ptr<MemoryLog> log;
    std::unique_ptr<GdiLog> observer;
    if (!o.gdi_log.empty()) {
        log = std::make_unique<MemoryLog>();
        observer = std::make_unique<GdiLog>(log->stream());
        platform::observe_gdi(observer.get());
    }
    HeadlessFrontend frontend(std::move(actions), transcript, o.shots);
    platform::install_frontend(&frontend);
    // Declared last of these, so destroyed first: the layer lets go of the front end and the
    // observer before they end, on a throw too.
    struct Restore {
        ~Restore() {
            platform::install_frontend(nullptr);
            platform::observe_gdi(nullptr);
        }
    } restore;

    static char instance;
    char command_line[] = "";
    int code;
    try {
        code = WinMain(reinterpret_cast<HINSTANCE>(&instance), nullptr, command_line, SW_SHOWDEFAULT);
    } catch (const ScenarioError&) {
        // A scenario that stops halfway still leaves the log of what was drawn until then.
        if (log) log->save(o.gdi_log);
        throw;
    }
    if (log) log->save(o.gdi_log);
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
