// How a tool turns a failure into what its user sees: "Error: " and the error's report on
// standard error, exit status 1. The one place where an error becomes text on a stream.
#pragma once

#include "error_chain/error_chain.h"

namespace ostrevane::command_line {

inline constexpr int kFailure = 1;

// Prints "Error: " and the report in `style`, then a line break, to standard error; returns
// kFailure.
int report_failure(const error_chain::ErrorChain& error,
                   error_chain::ReportStyle style = error_chain::ReportStyle::kDeterminismTool);

// The style of the ostrevane tools: kToolTerminal when standard error is a terminal (the
// backtrace boxed, with its escape sequences), kToolPlain otherwise.
error_chain::ReportStyle tool_report_style();

// Prints the report of error_chain::out_of_memory_error() as report_failure would, without
// allocating anything, and returns kFailure: what a tool's main does when an allocation fails.
int report_out_of_memory();

}  // namespace ostrevane::command_line
