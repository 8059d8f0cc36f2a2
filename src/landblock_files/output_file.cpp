/*
 * Turns the platform's file writes into ErrorChain results. write_file_whole writes one file by
 * its UTF-8 path, while OutputFiles opens its directory once through a DirectoryWriter and then
 * writes each file by name. Both send the same bytes and the same permission request.
 */
#include "landblock_files/output_file.h"

#include <filesystem>
#include <span>

#include "dat/text_decode.h"
#include "platform/file_system.h"
#include "platform/paths.h"

namespace ostrevane::landblock_files {

namespace {

constexpr std::filesystem::perms kFilePermissions{0666};

// Views the text's characters as raw bytes, without a copy, in the form the platform writers take.
std::span<const std::byte> bytes_of(std::string_view content) {
  return std::as_bytes(std::span(content.data(), content.size()));
}

}  // namespace

std::expected<void, error_chain::ErrorChain> write_file_whole(const std::string& path,
                                                              std::string_view content) {
  auto written =
      platform::write_file(platform::path_from_utf8(path), bytes_of(content), kFilePermissions);
  if (!written) {
    // The path goes through lossy_utf8, so a path that is not valid UTF-8 still gives a readable
    // context.
    return std::unexpected(
        error_chain::ErrorChain::from(written.error()).context("write " + dat::lossy_utf8(path)));
  }
  return {};
}

std::expected<OutputFiles, error_chain::ErrorChain> OutputFiles::open(std::string directory) {
  auto writer = platform::DirectoryWriter::open(platform::path_from_utf8(directory));
  if (!writer) {
    return std::unexpected(error_chain::ErrorChain::from(writer.error())
                               .context("open directory " + dat::lossy_utf8(directory)));
  }
  return OutputFiles(std::move(directory), std::move(*writer));
}

std::expected<void, error_chain::ErrorChain> OutputFiles::write(std::string_view name,
                                                                std::string_view content) const {
  auto written = writer_.write_file(name, bytes_of(content), kFilePermissions);
  if (!written) {
    // The path in the message is the directory as given to open joined with the name, while the
    // write itself goes through writer_.
    return std::unexpected(
        error_chain::ErrorChain::from(written.error())
            .context("write " + dat::lossy_utf8(platform::join_path(directory_, name))));
  }
  return {};
}

}  // namespace ostrevane::landblock_files
