// Starting a program as a child process with a few environment variables added, waiting for it
// and collecting what it prints. Only where the platform has processes to start this way
// (POSIX); elsewhere can_start_processes() says no and the calls fail with ENOSYS. One
// implementation per platform: child_process_posix.cpp and child_process_windows.cpp.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system_error.h"

namespace ostrevane::platform {

struct ProcessResult {
  int exit_status = -1;  // -1 when the child did not exit normally
  std::string out;       // everything it wrote to standard output
  std::string err;       // and to standard error
};

// Where running a child failed: "start" or "wait for", and the system's error.
struct ProcessFailure {
  const char* step = "start";
  SystemError error;
};

// Whether run_process can work here.
bool can_start_processes() noexcept;

// The running program's own executable, to start again as a child.
[[nodiscard]] SystemResult<std::string> own_executable();

// Called with each piece of the child's standard error as it arrives (also kept in
// ProcessResult::err), on the calling thread.
using OutputPiece = std::function<void(std::string_view piece)>;

// Runs `program` with `args` and the process's environment, in which `environment` (name, value)
// replaces or adds variables; waits for it, reading its standard output and error meanwhile so
// that it never blocks on a full pipe.
[[nodiscard]] std::expected<ProcessResult, ProcessFailure> run_process(
    const std::string& program, const std::vector<std::string>& args,
    const std::vector<std::pair<std::string, std::string>>& environment,
    const OutputPiece& on_error_output = {});

}  // namespace ostrevane::platform
