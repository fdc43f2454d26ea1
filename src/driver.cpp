#include "src/driver.h"

#include "src/compiler.h"
#include "src/display.h"
#include "src/model.h"
#include "src/resources/resource.h"

static void SetMenuItem(UINT id, UINT state)
{
    EnableMenuItem(GetMenu(hwndApp), id, MF_BYCOMMAND | state);
}

/* The window was destroyed during the compile: release the surface and
 * end the program, with no repaint and no menu change. */
static void EndProgramFromCompile(void)
{
    CleanUpObjects();
    PostQuitMessage(0);
    HaltCompile = 0;
    Compiling = 0;
}

/* After a visible compile: the title asks for a key and the queue is
 * polled until a character key arrives or the window goes. */
static void FinalWait(void)
{
    MSG msg;
    SetMenuItem(CMD_TERMINATE_COMPILE, MF_GRAYED);
    SetMenuItem(CMD_EXIT, MF_GRAYED);
    SetWindowTextA(hwndApp, "ORVANTIS - success - press a key");
    DoStep = 0;
    SingleStep = 1;
    while (DoStep == 0) {
        if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            if (ExitProgram)
                break;
        }
    }
    SingleStep = 0;
    if (ExitProgram)
        return;
    SetMenuItem(CMD_EXIT, MF_ENABLED);
    SetWindowTextA(hwndApp, szAppName);
}

static void RepaintWindow(void)
{
    HDC hdc = GetDC(hwndApp);
    AppPaint(hwndApp, hdc);
    ReleaseDC(hwndApp, hdc);
}

void CompileBSPTree(void)
{
    int succeeded;
    if (numlinesegs == 0) {
        DisplayMessageBox("Nothing to compile");
        return;
    }
    PrepareCompile();
    SetMenuItem(CMD_LOAD, MF_GRAYED);
    SetMenuItem(CMD_COMPILE, MF_GRAYED);
    SetMenuItem(CMD_VISIBLE_COMPILE, MF_GRAYED);
    SetMenuItem(CMD_SINGLE_STEP_COMPILE, MF_GRAYED);
    SetMenuItem(CMD_TERMINATE_COMPILE, MF_ENABLED);
    SetMenuItem(CMD_SAVE, MF_GRAYED);
    pCompiledTree = RunSelection();
    succeeded = pCompiledTree != NULL;
    if (succeeded) {
        MoveRootToSlotZero(pCompiledTree);
        if (VisibleCompile)
            FinalWait();
        else
            ShowCompileSuccess();
    } else if (!ExitProgram) {
        ShowCompileFailure();
    }
    /* Also reached when the surface failed during a message box. */
    if (ExitProgram) {
        EndProgramFromCompile();
        return;
    }
    RepaintWindow();
    SetMenuItem(CMD_LOAD, MF_ENABLED);
    SetMenuItem(CMD_COMPILE, MF_ENABLED);
    SetMenuItem(CMD_VISIBLE_COMPILE, MF_ENABLED);
    SetMenuItem(CMD_SINGLE_STEP_COMPILE, MF_ENABLED);
    SetMenuItem(CMD_TERMINATE_COMPILE, MF_GRAYED);
    /* Only a whole tree may be saved: a halt or an error leaves a
     * partial one in the pool. */
    SetMenuItem(CMD_SAVE, succeeded && !HaltCompile ? MF_ENABLED : MF_GRAYED);
    HaltCompile = 0;
    Compiling = 0;
}
