// Scenario files of the headless front end: one user action a line.
#ifndef ORVANTIS_PLATFORM_HEADLESS_SCENARIO_H
#define ORVANTIS_PLATFORM_HEADLESS_SCENARIO_H

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace orvantis::headless {

// The scenario cannot be read, or cannot go on.
struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Key {
    UINT virtual_key;
    char character;  // 0 for keys that produce none
};

enum class ActionKind { Menu, Keys, Open, Save, Cancel, Ok, Close, Minimize, Restore, Shot };

struct Action {
    ActionKind kind = ActionKind::Ok;
    std::string text;      // the line as written, without surrounding blanks
    UINT command = 0;      // menu
    std::vector<Key> keys; // key, type
    std::string argument;  // the path of open and save, the name of shot
};

// Reads the actions of `in`; `name` prefixes the error messages
// (NAME:LINE: ...). Comments (first non-blank '#') and blank lines are skipped.
std::vector<Action> parse_scenario(std::istream& in, const std::string& name);

}  // namespace orvantis::headless

#endif
