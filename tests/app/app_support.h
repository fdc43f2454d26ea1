// What the application tests share: the application started once on the
// platform core's null front end, a line list read from a file, and a
// record of what is drawn.
#ifndef ORVANTIS_TESTS_APP_SUPPORT_H
#define ORVANTIS_TESTS_APP_SUPPORT_H

#include <string>
#include <vector>

#include "platform/core/trace.h"
#include "src/main.h"

// Runs start-up once for the whole test program: pools, class, window,
// surface, shown at 342 by 296. False when it failed.
bool StartApplication();

// Reads a line list of the source tree (relative to its top) into the
// model. False when it did not load.
bool LoadLineList(const std::string& relative_path);

// Compiles the loaded list without the driver's messages and waits,
// leaving the tree below the clip frame; VisibleCompile as given. The
// root, or null.
LINESEG_TYPE* CompileTree(int visible);

// Every line drawn and every copy to a window while it lives.
class GdiRecord : public orvantis::platform::GdiObserver {
public:
    GdiRecord();
    ~GdiRecord() override;
    GdiRecord(const GdiRecord&) = delete;
    GdiRecord& operator=(const GdiRecord&) = delete;

    void line_drawn(const orvantis::platform::LineRecord& line) override;
    void copied_to_window(HWND hwnd) override;

    // The lines, split at each copy to the window (what follows the last
    // copy is the last element).
    std::vector<std::vector<orvantis::platform::LineRecord>> pictures{1};
    int copies = 0;
};

#endif
