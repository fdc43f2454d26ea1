// The commands of orvantis-tree. Each takes its own arguments, the
// command's name first, and returns the exit status.
#pragma once

namespace orvantis::tree {

enum ExitCode { kGood = 0, kFaulty = 1, kUnreadable = 2, kSaveFailed = 3, kUsage = 64 };

int RunCheck(int argc, char** argv);
int RunDiff(int argc, char** argv);
int RunStats(int argc, char** argv);
int RunDraw(int argc, char** argv);

}  // namespace orvantis::tree
