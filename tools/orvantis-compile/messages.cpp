/*
 * Sends messages to stderr, at once or after a hold. DisplayMessageBox builds each line and either
 * prints it or queues it in g_held, which ReleaseMessages prints in order and then clears, and
 * DropMessages clears unprinted.
 */
#include "tools/orvantis-compile/messages.h"

#include <cstdio>
#include <vector>

#include "src/main.h"
#include "src/model.h"

namespace {

std::string g_input_name;
bool g_holding = false;
std::vector<std::string> g_held;
std::string g_last;

}  // namespace

namespace orvantis::compile {

void SetMessageSource(const std::string& printable_input)
{
    g_input_name = printable_input;
}

void HoldMessages()
{
    g_holding = true;
}

void ReleaseMessages()
{
    g_holding = false;
    for (const std::string& line : g_held)
        std::fputs(line.c_str(), stderr);
    g_held.clear();
}

void DropMessages()
{
    g_holding = false;
    g_held.clear();
}

const std::string& LastMessage()
{
    return g_last;
}

void PrintReason(const std::string& printable_name, const std::string& reason)
{
    if (!reason.empty())
        std::fprintf(stderr, "%s: %s\n", printable_name.c_str(), reason.c_str());
}

}  // namespace orvantis::compile

// The desktop program shows these in a box; here they go to stderr.
void DisplayMessageBox(const char* text)
{
    std::string line;
    if (ReadingLineFile)
        line = g_input_name + ":" + std::to_string(LineFileLine) + ": ";
    line += text;
    line += '\n';
    // Kept without prefix or newline, and even while held, so DropMessages does not lose it.
    g_last = text;
    if (g_holding)
        g_held.push_back(line);
    else
        std::fputs(line.c_str(), stderr);
}
