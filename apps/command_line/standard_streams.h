// The tools' one way of writing to standard output and standard error: the bytes as they are
// (platform::use_binary_standard_streams at start), all of them.
#pragma once

#include <expected>
#include <string_view>

#include "error_chain/error_chain.h"

namespace ostrevane::command_line {

// Writes `text` to standard output, buffered. Fails with "write standard output" caused by the
// operating system's text (a closed pipe, a full disk).
[[nodiscard]] std::expected<void, error_chain::ErrorChain> write_standard_output(
    std::string_view text);

// Writes what is buffered; fails as write_standard_output does. A tool ends its output with it.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> flush_standard_output();

// Writes `text` to standard error and flushes it: messages and progress, for which nothing is
// left to report a failure to.
void write_standard_error(std::string_view text);

}  // namespace ostrevane::command_line
