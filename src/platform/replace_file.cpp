/*
 * Writes the bytes under the sibling name PATH plus ".partial", then renames that over PATH,
 * removing the partial file on any failure after it may exist.
 */
#include "platform/replace_file.h"

#include <system_error>

#include "platform/file_system.h"

namespace ostrevane::platform {

SystemResult<void> replace_file(const std::filesystem::path& path, std::span<const std::byte> bytes,
                                std::filesystem::perms permissions) {
  std::filesystem::path partial = path;
  partial += ".partial";
  std::error_code error;
  // remove() takes a link away rather than what it points to
  std::filesystem::remove(partial, error);
  // A partial file that cannot be removed stops the call before anything is written.
  if (error) return std::unexpected(error);
  if (auto written = write_file(partial, bytes, permissions); !written) {
    std::filesystem::remove(partial, error);
    return std::unexpected(written.error());
  }
  // On POSIX rename replaces an existing path in one step, so a reader sees the old file or the
  // new one.
  std::filesystem::rename(partial, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return std::unexpected(error);
  }
  return {};
}

}  // namespace ostrevane::platform
