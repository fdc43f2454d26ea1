/*
 * Starts the application, loads and compiles line lists through its global state, and records
 * drawn lines. StartApplication comes first, as its start-up makes the pools that the others fill.
 */
#include "tests/app/app_support.h"

#include <cstdio>

#include "src/compiler.h"
#include "src/model.h"

bool StartApplication()
{
    // Initialised on the first call alone, so a failed start is remembered too and not tried
    // again.
    static const bool started = LoadInit(nullptr, nullptr, SW_SHOWNORMAL, nullptr) == 1;
    return started;
}

bool LoadLineList(const std::string& relative_path)
{
    const std::string path = std::string(ORVANTIS_SOURCE_DIR) + "/" + relative_path;
    FILE* in = std::fopen(path.c_str(), "r");
    if (in == nullptr)
        return false;
    const int result = ReadLineList(in);
    std::fclose(in);
    return result == READ_LOADED;
}

LINESEG_TYPE* CompileTree(int visible)
{
    VisibleCompile = visible;
    SingleStep = 0;
    DoStep = 1;
    PrepareCompile();
    LINESEG_TYPE* root = RunSelection();
    Compiling = 0;
    return root;
}

GdiRecord::GdiRecord() { orvantis::platform::observe_gdi(this); }

GdiRecord::~GdiRecord() { orvantis::platform::observe_gdi(nullptr); }

void GdiRecord::line_drawn(const orvantis::platform::LineRecord& line) { pictures.back().push_back(line); }

void GdiRecord::copied_to_window(HWND)
{
    copies++;
    // Opens an empty picture for the lines that follow, so two copies leave three elements.
    pictures.emplace_back();
}
