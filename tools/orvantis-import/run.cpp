/*
 * Opens the WAD, finds its maps, picks those asked for and converts them one by one into a listing
 * line, text on standard output or a file. found_ is filled once, before the selection, because
 * the selection holds pointers into it. Trouble with one map sets failed_ and the loop goes on,
 * while a SystemError, even from a lump halfway through, ends the run at once. The exit code comes
 * from the exception caught or, when the loop finishes, from failed_.
 */
#include "tools/orvantis-import/run.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tools/common/printable.h"
#include "tools/orvantis-import/map.h"
#include "tools/orvantis-import/names.h"
#include "tools/orvantis-import/output.h"
#include "tools/orvantis-import/wad.h"

namespace orvantis::importer {

namespace {

using maps::MapEntry;

class Run {
public:
    Run(const Options& options, std::FILE* out, std::FILE* err)
        : options_(options), out_(out), err_(err), wad_name_(cli::Printable(options.wad))
    {
    }

    int go()
    {
        // A FormatError that arrives here concerns the WAD as a whole, such as its header or
        // directory, since convert() catches those raised while a map is read.
        try {
            const wad::Wad wad(options_.wad);
            found_ = maps::find_maps(wad.lumps());
            for (const MapEntry* map : selected()) convert(wad, *map);
            if (options_.list && std::fflush(out_) != 0) stdout_failed(std::strerror(errno));
        } catch (const wad::SystemError& e) {
            say(e.what());
            return kUnreadable;
        } catch (const wad::FormatError& e) {
            say(e.what());
            return kFailed;
        }
        return failed_ ? kFailed : kDone;
    }

private:
    void say(const std::string& text) { std::fprintf(err_, "%s: %s\n", wad_name_.c_str(), text.c_str()); }
    void say(const MapEntry& map, const std::string& text) { say(names::printable(map.name) + ": " + text); }

    // Unlike say(), which suits warnings, this also makes the run end with kFailed.
    void fail(const std::string& text)
    {
        say(text);
        failed_ = true;
    }
    void fail(const MapEntry& map, const std::string& text) { fail(names::printable(map.name) + ": " + text); }

    void stdout_failed(const std::string& reason)
    {
        std::fprintf(err_, "<stdout>: %s\n", reason.c_str());
        failed_ = true;
    }

    // Searches from the back, so the later of two equal names is met first: with MAP01 at indexes
    // 0 and 3 it returns the entry at 3. The pointer holds as long as found_ is not changed.
    const MapEntry* last_named(const std::string& name) const
    {
        for (auto it = found_.rbegin(); it != found_.rend(); ++it) {
            if (names::same_name(it->name, name)) return &*it;
        }
        return nullptr;
    }

    // The maps to convert: those named, in the order named, or all. Of two
    // maps with one name the later counts, as in the engines.
    std::vector<const MapEntry*> selected()
    {
        std::vector<const MapEntry*> chosen;
        if (options_.maps.empty()) {
            if (found_.empty()) fail("holds no map");
            for (const MapEntry& map : found_) {
                // Comparing addresses tells the map that counts from its duplicates: an earlier
                // MAP01 gets the later entry back and is skipped, with a message that leaves the
                // exit code alone.
                if (last_named(map.name) == &map)
                    chosen.push_back(&map);
                else
                    say(map, "ignored: a later map has the same name");
            }
            return chosen;
        }
        for (const std::string& name : options_.maps) {
            if (const MapEntry* map = last_named(name))
                chosen.push_back(map);
            else
                fail(cli::Printable(name) + ": no such map");
        }
        return chosen;
    }

    void convert(const wad::Wad& wad, const MapEntry& map)
    {
        maps::LineList list;
        try {
            // A FormatError costs this map alone; a SystemError is not caught here and ends the
            // run in go().
            list = maps::convert(maps::read_map(wad, map));
        } catch (const wad::FormatError& e) {
            fail(map, e.what());
            return;
        }
        for (const std::string& warning : list.warnings) say(map, warning);
        if (options_.list) {
            std::fprintf(out_, "%s: %zu vertices, %zu linedefs (%s)\n", names::printable(map.name).c_str(),
                         list.vertices, list.segments, maps::format_name(map.format));
        } else if (options_.to_stdout) {
            const std::string reason = write_stream(out_, list.text);
            if (!reason.empty()) stdout_failed(reason);
        } else {
            save(map, list.text);
        }
    }

    void save(const MapEntry& map, const std::string& text)
    {
        if (!names::usable_as_file_name(map.name)) {
            fail(map, "the name cannot be a file name; write the map to standard output with -");
            return;
        }
        std::string path = options_.folder;
        // The slash is added when missing: folder "out" and map MAP01 give out/MAP01.lin, and an
        // empty folder gives MAP01.lin.
        if (!path.empty() && path.back() != '/') path += '/';
        path += map.name + ".lin";
        const std::string reason = save_line_list(path, text);
        if (!reason.empty()) {
            std::fprintf(err_, "%s: %s\n", cli::Printable(path).c_str(), reason.c_str());
            failed_ = true;
        }
    }

    const Options& options_;
    std::FILE* out_;
    std::FILE* err_;
    std::string wad_name_;
    std::vector<MapEntry> found_;
    bool failed_ = false;
};

}  // namespace

int run(const Options& options, std::FILE* out, std::FILE* err)
{
    return Run(options, out, err).go();
}

}  // namespace orvantis::importer
