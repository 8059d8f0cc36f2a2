#include "command_line/standard_streams.h"

#include <cerrno>
#include <cstdio>

namespace ostrevane::command_line {

namespace {

error_chain::ErrorChain write_error() {
  return error_chain::ErrorChain::from(dat::IoError::from_errno(errno != 0 ? errno : EIO))
      .context("write standard output");
}

}  // namespace

std::expected<void, error_chain::ErrorChain> write_standard_output(std::string_view text) {
  errno = 0;
  // An empty text writes nothing: fwrite must not see the null data of an empty view.
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
    return std::unexpected(write_error());
  }
  return {};
}

std::expected<void, error_chain::ErrorChain> flush_standard_output() {
  errno = 0;
  if (std::fflush(stdout) != 0) return std::unexpected(write_error());
  return {};
}

void write_standard_error(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace ostrevane::command_line
