// Runs a built tool as a child process with a chosen environment and captures what it prints.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrevane::testing {

struct ProcessResult {
  int exit_status = -1;  // -1 when the process did not exit normally
  int signal = 0;        // the terminating signal, 0 when it exited
  std::string out;
  std::string err;
};

// Runs `program` with `args` in `working_directory`. The environment is the test's own with every
// OSTREVANE_* variable removed, then `set` applied (a value of nullopt leaves the variable unset).
// With a `timeout_ms` above 0, a process still running after that long is killed (SIGKILL shows
// in `signal`). With an `address_space_limit` above 0, the child's address space is limited to
// that many bytes.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::optional<std::string>>& set,
                          const std::string& working_directory = ".", int timeout_ms = 0,
                          std::uint64_t address_space_limit = 0);

// What else run_process_with may do to the child.
struct RunOptions {
  std::string working_directory = ".";
  int timeout_ms = 0;
  std::uint64_t address_space_limit = 0;
  // Above 0: the largest file the child may write, in bytes (RLIMIT_FSIZE).
  std::uint64_t file_size_limit = 0;
  // When set, asked about every 10 ms while the child runs; once it answers true, the child gets
  // `signal`, once.
  std::function<bool()> ready_for_signal;
  int signal = 0;
};

ProcessResult run_process_with(const std::string& program, const std::vector<std::string>& args,
                               const std::map<std::string, std::optional<std::string>>& set,
                               const RunOptions& options);

}  // namespace ostrevane::testing
