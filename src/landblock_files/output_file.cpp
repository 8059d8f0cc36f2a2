#include "landblock_files/output_file.h"

#include <filesystem>
#include <span>

#include "dat/text_decode.h"
#include "platform/file_system.h"

namespace ostrevane::landblock_files {

std::expected<void, error_chain::ErrorChain> write_file_whole(const std::string& path,
                                                              std::string_view content) {
  auto written = platform::write_file(platform::path_from_utf8(path),
                                      std::as_bytes(std::span(content.data(), content.size())),
                                      std::filesystem::perms{0666});
  if (!written) {
    return std::unexpected(
        error_chain::ErrorChain::from(written.error()).context("write " + dat::lossy_utf8(path)));
  }
  return {};
}

}  // namespace ostrevane::landblock_files
