// orvantis-rcgen RCFILE OUTPUT.cpp [DEPFILE]: writes the menus and strings
// of a resource script as the table the platform layer reads
// (platform/core/resource_table.h).
//
// The script may hold: #include "header" (whose #define NAME VALUE lines
// name the numbers), LANGUAGE, MENU with POPUP and MENUITEM (text, command,
// GRAYED, INACTIVE, CHECKED, ...; SEPARATOR), STRINGTABLE, and comments.
// Anything else is an error, reported as FILE:LINE: message.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error(path + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

enum class Tok { Name, Number, String, Comma, Begin, End, Eof };

struct Token {
    Tok kind;
    std::string text;  // a name, or a string's value
    long value = 0;
    int line;
};

using Defines = std::map<std::string, std::string>;

class Lexer {
public:
    Lexer(std::string path, std::string text, Defines& defines, std::vector<std::string>& included)
        : path_(std::move(path)), text_(std::move(text)), defines_(defines), included_(included) {}

    Token next() {
        skip_blanks();
        if (pos_ >= text_.size()) return {Tok::Eof, "", 0, line_};
        const char c = text_[pos_];
        if (c == '"') return string_token();
        if (c == ',') return single(Tok::Comma);
        if (c == '{') return single(Tok::Begin);
        if (c == '}') return single(Tok::End);
        if (std::isdigit(static_cast<unsigned char>(c))) return number_token();
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const std::string name = word();
            if (name == "BEGIN") return {Tok::Begin, name, 0, line_};
            if (name == "END") return {Tok::End, name, 0, line_};
            return {Tok::Name, name, 0, line_};
        }
        fail(std::string("unexpected character '") + c + "'");
    }

    [[noreturn]] void fail(const std::string& message) const {
        throw Error(path_ + ":" + std::to_string(line_) + ": " + message);
    }
    const std::string& path() const { return path_; }

private:
    Token single(Tok kind) {
        ++pos_;
        return {kind, "", 0, line_};
    }

    std::string word() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    Token number_token() {
        const std::string digits = word();
        std::size_t used = 0;
        long value = 0;
        try {
            value = std::stol(digits, &used, 0);
        } catch (const std::exception&) {
            fail("bad number '" + digits + "'");
        }
        const std::string suffix = digits.substr(used);
        if (!suffix.empty() && suffix != "L" && suffix != "l" && suffix != "U" && suffix != "u") {
            fail("bad number '" + digits + "'");
        }
        return {Tok::Number, digits, value, line_};
    }

    // "" stands for one quote; backslash escapes as in C.
    Token string_token() {
        const int line = line_;
        std::string value;
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size() || text_[pos_] == '\n') fail("unterminated string");
            const char c = text_[pos_++];
            if (c == '"') {
                if (pos_ < text_.size() && text_[pos_] == '"') {
                    value += '"';
                    ++pos_;
                    continue;
                }
                break;
            }
            if (c != '\\' || pos_ >= text_.size()) {
                value += c;
                continue;
            }
            const char e = text_[pos_++];
            switch (e) {
            case 'n': value += '\n'; break;
            case 't': value += '\t'; break;
            case 'r': value += '\r'; break;
            case 'a': value += '\a'; break;
            case '\\': value += '\\'; break;
            case '"': value += '"'; break;
            default:
                if (e >= '0' && e <= '7') {
                    int v = e - '0';
                    for (int i = 0; i < 2 && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '7'; ++i) {
                        v = v * 8 + (text_[pos_++] - '0');
                    }
                    value += static_cast<char>(v);
                } else {
                    value += '\\';
                    value += e;
                }
            }
        }
        return {Tok::String, value, 0, line};
    }

    void skip_blanks() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
                at_line_start_ = true;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (text_.compare(pos_, 2, "//") == 0) {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else if (text_.compare(pos_, 2, "/*") == 0) {
                const std::size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string::npos) fail("unterminated comment");
                for (std::size_t i = pos_; i < end; ++i) line_ += text_[i] == '\n';
                pos_ = end + 2;
            } else if (c == '#' && at_line_start_) {
                directive();
            } else {
                at_line_start_ = false;
                return;
            }
        }
    }

    // One preprocessor line: #include and #define are read, the rest
    // (include guards, #pragma) passes.
    void directive() {
        const std::size_t end = text_.find('\n', pos_);
        const std::string line = text_.substr(pos_ + 1, (end == std::string::npos ? text_.size() : end) - pos_ - 1);
        pos_ = end == std::string::npos ? text_.size() : end;
        std::istringstream in(line);
        std::string keyword;
        in >> keyword;
        if (keyword == "include") {
            std::string name;
            in >> name;
            if (name.size() < 2 || (name.front() != '"' && name.front() != '<')) fail("bad #include");
            include(folder_of(path_) + "/" + name.substr(1, name.size() - 2));
        } else if (keyword == "define") {
            std::string name, value;
            in >> name;
            std::getline(in >> std::ws, value);
            if (!value.empty()) defines_[name] = value;
        }
    }

    void include(const std::string& header) {
        included_.push_back(header);
        Lexer inner(header, read_file(header), defines_, included_);
        while (inner.next().kind != Tok::Eof) {
        }
    }

    std::string path_;
    std::string text_;
    Defines& defines_;
    std::vector<std::string>& included_;
    std::size_t pos_ = 0;
    int line_ = 1;
    bool at_line_start_ = true;
};

struct Item {
    std::optional<std::string> text;  // none: a separator
    long command;
    unsigned flags;
};

struct PopupMenu {
    std::string text;
    unsigned flags;
    std::vector<Item> items;
};

struct MenuResource {
    std::optional<long> id;
    std::string name;
    std::vector<PopupMenu> popups;
};

struct Script {
    long language = 0, sublanguage = 0;
    std::vector<MenuResource> menus;
    std::vector<std::pair<long, std::string>> strings;
};

class Parser {
public:
    Parser(Lexer& lexer, const Defines& defines) : lex_(lexer), defines_(defines) { advance(); }

    Script parse() {
        while (tok_.kind != Tok::Eof) statement();
        return std::move(script_);
    }

private:
    void advance() { tok_ = lex_.next(); }

    bool is_name(const char* word) const { return tok_.kind == Tok::Name && tok_.text == word; }

    void expect(Tok kind, const char* what) {
        if (tok_.kind != kind) lex_.fail(std::string("expected ") + what);
        advance();
    }

    void skip_comma() {
        if (tok_.kind == Tok::Comma) advance();
    }

    long evaluate(const std::string& name, int depth = 0) const {
        const auto it = defines_.find(name);
        if (it == defines_.end()) lex_.fail("unknown identifier '" + name + "'");
        std::string v = it->second;
        while (v.size() >= 2 && v.front() == '(' && v.back() == ')') v = v.substr(1, v.size() - 2);
        try {
            std::size_t used = 0;
            const long value = std::stol(v, &used, 0);
            if (used == v.size() || v.substr(used) == "L") return value;
        } catch (const std::exception&) {
        }
        if (depth < 16 && defines_.count(v) != 0) return evaluate(v, depth + 1);
        lex_.fail("'" + name + "' is not a number");
    }

    long number() {
        long value;
        if (tok_.kind == Tok::Number) {
            value = tok_.value;
        } else if (tok_.kind == Tok::Name) {
            value = evaluate(tok_.text);
        } else {
            lex_.fail("expected a number");
        }
        advance();
        return value;
    }

    std::string string() {
        if (tok_.kind != Tok::String) lex_.fail("expected a string");
        std::string s = tok_.text;
        advance();
        return s;
    }

    // Load and memory options, which mean nothing here.
    void skip_memory_options() {
        static const char* const words[] = {"DISCARDABLE", "PRELOAD", "LOADONCALL", "MOVEABLE", "FIXED", "PURE", "IMPURE"};
        for (bool more = true; more;) {
            more = false;
            for (const char* w : words) {
                if (is_name(w)) {
                    advance();
                    more = true;
                }
            }
        }
    }

    unsigned item_options() {
        unsigned flags = 0;
        while (tok_.kind == Tok::Comma || tok_.kind == Tok::Name) {
            if (tok_.kind == Tok::Comma) {
                advance();
                continue;
            }
            if (is_name("GRAYED")) {
                flags |= 0x1;  // MF_GRAYED
            } else if (is_name("INACTIVE")) {
                flags |= 0x2;  // MF_DISABLED
            } else if (is_name("CHECKED")) {
                flags |= 0x8;
            } else if (is_name("MENUBARBREAK")) {
                flags |= 0x20;
            } else if (is_name("MENUBREAK")) {
                flags |= 0x40;
            } else if (is_name("HELP")) {
                flags |= 0x4000;
            } else {
                break;  // the next statement
            }
            advance();
        }
        return flags;
    }

    void statement() {
        if (is_name("LANGUAGE")) {
            advance();
            script_.language = number();
            expect(Tok::Comma, "','");
            script_.sublanguage = number();
            return;
        }
        if (is_name("STRINGTABLE")) {
            advance();
            string_table();
            return;
        }
        if (tok_.kind != Tok::Name && tok_.kind != Tok::Number) lex_.fail("expected a resource statement");
        const Token name = tok_;
        advance();
        if (!is_name("MENU")) lex_.fail("unsupported resource statement '" + (tok_.kind == Tok::Name ? tok_.text : name.text) + "'");
        advance();
        MenuResource menu;
        if (name.kind == Tok::Number) {
            menu.id = name.value;
        } else if (defines_.count(name.text) != 0) {
            menu.id = evaluate(name.text);
        } else {
            menu.name = name.text;
        }
        skip_memory_options();
        expect(Tok::Begin, "BEGIN");
        while (tok_.kind != Tok::End) {
            if (!is_name("POPUP")) lex_.fail("expected POPUP in a menu bar");
            advance();
            menu.popups.push_back(popup());
        }
        advance();
        script_.menus.push_back(std::move(menu));
    }

    PopupMenu popup() {
        PopupMenu p{string(), item_options(), {}};
        expect(Tok::Begin, "BEGIN");
        while (tok_.kind != Tok::End) {
            if (is_name("POPUP")) lex_.fail("nested pop-up menus are not supported");
            if (!is_name("MENUITEM")) lex_.fail("expected MENUITEM");
            advance();
            if (is_name("SEPARATOR")) {
                advance();
                p.items.push_back({std::nullopt, 0, 0});
                continue;
            }
            Item item{string(), 0, 0};
            expect(Tok::Comma, "','");
            item.command = number();
            item.flags = item_options();
            p.items.push_back(std::move(item));
        }
        advance();
        return p;
    }

    void string_table() {
        skip_memory_options();
        expect(Tok::Begin, "BEGIN");
        while (tok_.kind != Tok::End) {
            const long id = number();
            skip_comma();
            for (const auto& [existing, text] : script_.strings) {
                if (existing == id) lex_.fail("string " + std::to_string(id) + " given twice");
            }
            script_.strings.emplace_back(id, string());
        }
        advance();
    }

    Lexer& lex_;
    const Defines& defines_;
    Token tok_{Tok::Eof, "", 0, 0};
    Script script_;
};

std::string c_string(const std::string& s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7f) {
            out += ch;
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\%03o", c);
            out += esc;
        }
    }
    return out + "\"";
}

std::string emit(const Script& script, const std::string& source) {
    std::ostringstream out;
    out << "// Generated from " << source << " by orvantis-rcgen. Do not edit.\n"
        << "#include \"platform/core/resource_table.h\"\n\nnamespace {\n\n";
    for (std::size_t m = 0; m < script.menus.size(); ++m) {
        const MenuResource& menu = script.menus[m];
        for (std::size_t p = 0; p < menu.popups.size(); ++p) {
            if (menu.popups[p].items.empty()) continue;
            out << "const OrvResourceMenuItem menu" << m << "_popup" << p << "[] = {\n";
            for (const Item& item : menu.popups[p].items) {
                out << "    {" << (item.text ? c_string(*item.text) : "nullptr") << ", " << item.command << "u, 0x"
                    << std::hex << item.flags << std::dec << "u},\n";
            }
            out << "};\n";
        }
        if (menu.popups.empty()) continue;
        out << "const OrvResourcePopup menu" << m << "[] = {\n";
        for (std::size_t p = 0; p < menu.popups.size(); ++p) {
            const PopupMenu& popup = menu.popups[p];
            out << "    {" << c_string(popup.text) << ", 0x" << std::hex << popup.flags << std::dec << "u, ";
            if (popup.items.empty()) {
                out << "nullptr, 0u},\n";
            } else {
                out << "menu" << m << "_popup" << p << ", " << popup.items.size() << "u},\n";
            }
        }
        out << "};\n\n";
    }
    if (!script.menus.empty()) {
        out << "const OrvResourceMenu menus[] = {\n";
        for (std::size_t m = 0; m < script.menus.size(); ++m) {
            const MenuResource& menu = script.menus[m];
            out << "    {" << menu.id.value_or(0) << "u, " << (menu.id ? "nullptr" : c_string(menu.name)) << ", ";
            if (menu.popups.empty()) {
                out << "nullptr, 0u},\n";
            } else {
                out << "menu" << m << ", " << menu.popups.size() << "u},\n";
            }
        }
        out << "};\n\n";
    }
    if (!script.strings.empty()) {
        out << "const OrvResourceString strings[] = {\n";
        for (const auto& [id, text] : script.strings) out << "    {" << id << "u, " << c_string(text) << "},\n";
        out << "};\n\n";
    }
    out << "}  // namespace\n\n"
        << "extern \"C\" const OrvResourceTable orvantis_resource_table = {\n"
        << "    " << script.language << "u, " << script.sublanguage << "u,\n"
        << "    " << (script.menus.empty() ? "nullptr" : "menus") << ", " << script.menus.size() << "u,\n"
        << "    " << (script.strings.empty() ? "nullptr" : "strings") << ", " << script.strings.size() << "u,\n"
        << "};\n";
    return out.str();
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw Error(path + ": cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: orvantis-rcgen RCFILE OUTPUT.cpp [DEPFILE]\n";
        return 64;
    }
    try {
        const std::string rc = argv[1];
        Defines defines;
        std::vector<std::string> included;
        Lexer lexer(rc, read_file(rc), defines, included);
        const Script script = Parser(lexer, defines).parse();
        const std::size_t slash = rc.rfind('/');
        write_file(argv[2], emit(script, slash == std::string::npos ? rc : rc.substr(slash + 1)));
        if (argc == 4) {
            std::string deps = std::string(argv[2]) + ": " + rc;
            for (const std::string& h : included) deps += " " + h;
            write_file(argv[3], deps + "\n");
        }
    } catch (const Error& e) {
        std::cerr << "orvantis-rcgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
