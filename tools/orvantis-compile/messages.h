// Where the batch compiler's messages go: stderr, one a line, those shown
// while the input is read prefixed with its name and the line. A compile
// that is to be tried again with a larger pool holds its messages back.
#pragma once

#include <string>

namespace orvantis::compile {

// The input's name as it is to be printed, for the prefix.
void SetMessageSource(const std::string& printable_input);

// From here on messages are kept back; Release prints them, Drop forgets.
void HoldMessages();
void ReleaseMessages();
void DropMessages();

// The last message shown (or held).
const std::string& LastMessage();

// The operating system's reason for the failure just reported, as
// "NAME: reason", on a line of its own.
void PrintReason(const std::string& printable_name, const std::string& reason);

}  // namespace orvantis::compile
