/*
 * Turns the text of a scenario into a list of actions. parse_scenario splits the stream into
 * lines, drops blanks and comments, and hands each remaining line to parse_line with a "NAME:LINE:
 * " prefix for its errors. parse_line takes the first word as the action, checks its argument and
 * fills an Action; keys come from named_key for `key` and from key_for for the characters of
 * `type`. The first bad line throws ScenarioError, so the caller gets either the complete list or
 * none.
 */
#include "platform/headless/scenario.h"

#include <cctype>
#include <cstring>
#include <optional>
#include <strings.h>

namespace orvantis::headless {

namespace {

constexpr UINT vk_f1 = VK_F1;

// The key that types `c` on a US keyboard.
Key key_for(char c) {
    // The two strings run in parallel: a shifted character and its unshifted key have the same
    // index. From index 10 on, oem runs parallel to them as well, so the three must be changed
    // together.
    static const char shifted[] = "!@#$%^&*()~_+{}|:\"<>?";
    static const char unshifted[] = "1234567890`-=[]\\;',./";
    static const UINT oem[] = {0xC0, 0xBD, 0xBB, 0xDB, 0xDD, 0xDC, 0xBA, 0xDE, 0xBC, 0xBE, 0xBF};
    char base = c;
    // strchr also finds the terminating zero, hence the test of c. For example '+' is at index 12,
    // which gives '=', and that is entry 2 of oem, 0xBB; the Key still carries '+' as its
    // character.
    if (const char* s = std::strchr(shifted, c); s != nullptr && c != '\0') base = unshifted[s - shifted];
    UINT vk;
    if (std::isalpha(static_cast<unsigned char>(base))) {
        // Letters have the code of their capital, so 'a' and 'A' share 0x41 and differ only in the
        // character.
        vk = static_cast<UINT>(std::toupper(static_cast<unsigned char>(base)));
    } else if (std::isdigit(static_cast<unsigned char>(base))) {
        vk = static_cast<UINT>(base);
    } else {
        const char* s = std::strchr(unshifted + 10, base);
        vk = s != nullptr ? oem[s - (unshifted + 10)] : 0;
    }
    return Key{vk, c};
}

bool same_name(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

struct NamedKey {
    const char* name;
    UINT vk;
    char character;  // 0 for keys that produce none
};

const NamedKey named_keys[] = {
    {"Space", VK_SPACE, ' '}, {"Return", VK_RETURN, '\r'}, {"Escape", VK_ESCAPE, 27}, {"Tab", VK_TAB, '\t'},
    {"Backspace", VK_BACK, 8}, {"Left", VK_LEFT, 0},     {"Right", VK_RIGHT, 0},    {"Up", VK_UP, 0},
    {"Down", VK_DOWN, 0},      {"Shift", VK_SHIFT, 0},   {"Ctrl", VK_CONTROL, 0},   {"Alt", VK_MENU, 0},
};

// A single printable character stands for itself (so 'a' and 'A' differ);
// the names of the other keys may be written in any case.
std::optional<Key> named_key(const std::string& name) {
    // Tested first, so a lone "F" is the letter and not the start of a function key.
    if (name.size() == 1 && std::isgraph(static_cast<unsigned char>(name[0]))) return key_for(name[0]);
    for (const NamedKey& k : named_keys) {
        if (same_name(name, k.name)) return Key{k.vk, k.character};
    }
    // At most two digits may follow the F, so stoi has a number and cannot overflow. "F12" gives
    // vk_f1 + 11, while "F0" and "F13" fall through to no key.
    if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f') &&
        name.find_first_not_of("0123456789", 1) == std::string::npos) {
        const int n = std::stoi(name.substr(1));
        if (n >= 1 && n <= 12) return Key{vk_f1 + n - 1, 0};
    }
    return std::nullopt;
}

std::string key_names() {
    std::string names;
    for (const NamedKey& k : named_keys) names += std::string(k.name) + ", ";
    return names + "F1 to F12";
}

// The line must hold at least one character that is not a blank, or substr would throw on start;
// parse_scenario skips the other lines. `where` goes in front of each message.
Action parse_line(const std::string& line, const std::string& where) {
    auto fail = [&](const std::string& message) -> ScenarioError { return ScenarioError(where + message); };
    const std::size_t start = line.find_first_not_of(" \t");
    const std::size_t end = line.find_last_not_of(" \t");
    Action a;
    a.text = line.substr(start, end - start + 1);
    const std::size_t word_end = line.find_first_of(" \t", start);
    const std::string word = line.substr(start, word_end == std::string::npos ? std::string::npos : word_end - start);
    // The argument is the rest of the line after the blanks that follow the word.
    const std::size_t arg_start = word_end == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", word_end);
    const std::string arg = arg_start == std::string::npos ? "" : line.substr(arg_start);
    // arg keeps its trailing blanks, trimmed_arg does not. With no argument find_last_not_of
    // returns npos, and npos + 1 wraps to 0, which gives an empty string. "type a " thus types two
    // keys, while "key a " names just 'a'.
    const std::string trimmed_arg = arg.substr(0, arg.find_last_not_of(" \t") + 1);

    // Blanks after the word do not count as an argument, since arg starts at the first character
    // that is not a blank.
    auto no_argument = [&](ActionKind kind) {
        if (!arg.empty()) throw fail("'" + word + "' takes no argument");
        a.kind = kind;
        return a;
    };
    // Fills the action but does not return it, as its callers go on to add keys or check further.
    auto with_argument = [&](ActionKind kind, const std::string& value) {
        if (value.empty()) throw fail("'" + word + "' needs an argument");
        a.kind = kind;
        a.argument = value;
    };

    if (word == "menu") {
        // Exactly one digit is taken, so "menu 3" gives command 3 and "menu 03" is refused.
        if (trimmed_arg.size() != 1 || trimmed_arg[0] < '1' || trimmed_arg[0] > '7') {
            throw fail("menu takes an item number from 1 to 7");
        }
        a.kind = ActionKind::Menu;
        a.command = static_cast<UINT>(trimmed_arg[0] - '0');
        return a;
    }
    if (word == "key") {
        // An empty argument matches no key either and ends in the same message.
        const std::optional<Key> key = named_key(trimmed_arg);
        if (!key) {
            throw fail("unknown key '" + trimmed_arg + "': a key is a printable character or one of " + key_names());
        }
        a.kind = ActionKind::Keys;
        a.keys.push_back(*key);
        return a;
    }
    if (word == "type") {
        // The untrimmed argument, so blanks inside and at the end of the text are typed; those
        // between the word and the text are not.
        with_argument(ActionKind::Keys, arg);
        for (const char c : arg) {
            // isgraph is false for blanks, so space and tab need cases of their own before it.
            if (c == ' ') {
                a.keys.push_back(Key{VK_SPACE, ' '});
            } else if (c == '\t') {
                a.keys.push_back(Key{VK_TAB, '\t'});
            } else if (std::isgraph(static_cast<unsigned char>(c))) {
                a.keys.push_back(key_for(c));
            } else {
                throw fail("type: a character that no key types");
            }
        }
        return a;
    }
    if (word == "open" || word == "save") {
        // Trailing blanks stay part of the path.
        with_argument(word == "open" ? ActionKind::Open : ActionKind::Save, arg);
        return a;
    }
    if (word == "shot") {
        with_argument(ActionKind::Shot, trimmed_arg);
        // Checked after with_argument has filled the action, which does no harm: the throw
        // discards it.
        if (trimmed_arg.find('/') != std::string::npos) throw fail("shot takes a name, not a path");
        return a;
    }
    if (word == "cancel") return no_argument(ActionKind::Cancel);
    if (word == "ok") return no_argument(ActionKind::Ok);
    if (word == "close") return no_argument(ActionKind::Close);
    if (word == "minimize") return no_argument(ActionKind::Minimize);
    if (word == "restore") return no_argument(ActionKind::Restore);
    throw fail("unknown action '" + word + "'");
}

}  // namespace

std::vector<Action> parse_scenario(std::istream& in, const std::string& name) {
    std::vector<Action> actions;
    std::string line;
    // The number goes up for skipped lines too, so messages give the line as an editor counts it.
    for (int number = 1; std::getline(in, line); ++number) {
        // Lines that end in CR LF keep the CR after getline; left in place, "ok" would be read as
        // an unknown word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        actions.push_back(parse_line(line, name + ":" + std::to_string(number) + ": "));
    }
    return actions;
}

}  // namespace orvantis::headless
