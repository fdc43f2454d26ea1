#include "tools/common/options.h"

#include <cstring>

#include "tools/common/printable.h"

namespace orvantis::cli {

namespace {

// "--name" of "--name=value".
std::string LongName(const char* written)
{
    return std::string(written, std::strcspn(written, "="));
}

bool IsLong(const char* written)
{
    return std::strncmp(written, "--", 2) == 0 && written[2] != '\0';
}

// Whether written, an abbreviation or not, names the option whose value
// is val and that takes none.
bool NamesFlag(const char* written, int val, const option* longs)
{
    const std::string name = LongName(written).substr(2);
    for (const option* o = longs; o->name != nullptr; ++o)
        if (o->val == val && o->has_arg == no_argument && std::strncmp(o->name, name.c_str(), name.size()) == 0)
            return true;
    return false;
}

std::string ShortName(int c)
{
    return std::string("-") + static_cast<char>(c);
}

}  // namespace

std::string OptionError(int result, char** argv, const option* longs)
{
    // The argument getopt_long has just passed: the option at fault, but
    // for an unknown short option inside a group such as -qx, which
    // optopt alone names.
    const char* written = optind > 0 ? argv[optind - 1] : "";
    if (result == ':')
        return Printable(IsLong(written) ? LongName(written) : ShortName(optopt)) + " needs a value";
    if (optopt == 0)
        return "unknown option " + Printable(LongName(written));
    if (IsLong(written) && std::strchr(written, '=') != nullptr && NamesFlag(written, optopt, longs))
        return Printable(LongName(written)) + " takes no value";
    return "unknown option " + Printable(ShortName(optopt));
}

}  // namespace orvantis::cli
