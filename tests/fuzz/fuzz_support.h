// What the fuzz targets share: the model reset between inputs, an input
// read as line lists from memory, and the checks of what a load leaves.
// Each target defines DisplayMessageBox and records into messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvantis::fuzz {

// Every text passed to DisplayMessageBox for the current input.
extern std::vector<std::string> messages;

// Stops the run with what failed; libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(const char* file, int line, const char* what);

#define FUZZ_CHECK(condition)                                               \
    do {                                                                    \
        if (!(condition))                                                   \
            ::orvantis::fuzz::Fail(__FILE__, __LINE__, #condition);         \
    } while (0)

// Pools allocated once, then zero-filled again with every count, bound
// and flag as after start-up, so that each input runs alone.
void ResetModel();

// Reads the bytes with ReadLineList from a memory stream. The outcome.
int ReadBytes(const uint8_t* data, size_t size);

// Loads the input as the desktop program would load one file after
// another: up to the first NUL byte is the first file, the rest a second
// file read over what the first left in the pools. Each load's outcome
// is checked; the outcome of the last.
int LoadInput(const uint8_t* data, size_t size);

// The model after one ReadLineList call that showed the messages from
// index first_message on.
void CheckAfterLoad(int outcome, size_t first_message);

}  // namespace orvantis::fuzz
