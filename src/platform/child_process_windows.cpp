// No child processes on Windows: the determinism check's child run is only for the GNU C
// library's CPU dispatch, which Windows does not have.
#ifdef _WIN32

#include "platform/child_process.h"

namespace ostrevane::platform {

bool can_start_processes() noexcept { return false; }

SystemResult<std::string> own_executable() {
  return std::unexpected(std::make_error_code(std::errc::function_not_supported));
}

std::expected<ProcessResult, ProcessFailure> run_process(
    const std::string&, const std::vector<std::string>&,
    const std::vector<std::pair<std::string, std::string>>&, const OutputPiece&) {
  return std::unexpected(
      ProcessFailure{"start", std::make_error_code(std::errc::function_not_supported)});
}

}  // namespace ostrevane::platform

#endif  // _WIN32
