// Running a program as a child process with a few environment variables added, and collecting
// what it prints. Only where the platform has processes to spawn.
#pragma once

#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "tools/tool_error.h"

namespace ostrevane::check {

struct ChildResult {
  int exit_status = -1;  // -1 when the child did not exit normally
  std::string out;
  std::string err;
};

// Whether run_child can work here.
bool can_spawn_children();

// The running program's own executable, to start again as a child.
std::expected<std::string, tools::ToolError> own_executable();

// Runs `program` with `args` and the process's environment plus `environment` (name, value),
// waits for it and returns its exit status and output. Fails when it cannot be started.
std::expected<ChildResult, tools::ToolError> run_child(
    const std::string& program, const std::vector<std::string>& args,
    const std::vector<std::pair<std::string, std::string>>& environment);

}  // namespace ostrevane::check
