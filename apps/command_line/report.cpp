#include "command_line/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "command_line/standard_streams.h"
#include "platform/terminal.h"

namespace ostrevane::command_line {

int report_failure(const error_chain::ErrorChain& error, error_chain::ReportStyle style) {
  write_standard_error("Error: " + error.report(style) + "\n");
  return kFailure;
}

error_chain::ReportStyle tool_report_style() {
  return platform::standard_error_is_terminal() ? error_chain::ReportStyle::kToolTerminal
                                                : error_chain::ReportStyle::kToolPlain;
}

int report_out_of_memory() {
  // The operating system's text as the error shows it, "<description> (os error N)", written
  // piece by piece: there may be no memory left for a string.
  std::fputs("Error: out of memory\n\nCaused by:\n    ", stderr);
  std::fputs(std::strerror(ENOMEM), stderr);
  std::fprintf(stderr, " (os error %d)\n", ENOMEM);
  std::fflush(stderr);
  return kFailure;
}

}  // namespace ostrevane::command_line
