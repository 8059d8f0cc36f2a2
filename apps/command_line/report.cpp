#include "command_line/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "command_line/standard_streams.h"

namespace ostrevane::command_line {

int report_failure(const error_chain::ErrorChain& error) {
  write_standard_error("Error: " + error.report() + "\n");
  return kFailure;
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
