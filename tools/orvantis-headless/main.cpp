// The headless scenario runner on the application's WinMain.
#include "platform/headless/runner.h"

extern int FailPoolNumber;  // the application's: which of its pools fails to allocate

int main(int argc, char** argv) { return orvantis::headless::run_headless(argc, argv, &FailPoolNumber); }
