// Where the batch compiler's messages go: stderr, one a line, those shown
// while the input is read prefixed with its name and the line.
#pragma once

namespace orvantis::compile {

// The input's name as the user gave it, for the prefix.
void SetMessageSource(const char* input_name);

}  // namespace orvantis::compile
