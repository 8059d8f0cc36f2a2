/*
 * The Windows DirectoryWriter keeps only the checked path, and each write goes through
 * platform::write_file on the joined path, so every file costs a walk of the full path.
 */
#include <utility>

#include "platform/directory_writer.h"
#include "platform/file_system.h"

namespace ostrevane::platform {

SystemResult<DirectoryWriter> DirectoryWriter::open(const std::filesystem::path& path) {
  auto checked = check_directory(path);
  if (!checked) return std::unexpected(checked.error());
  return DirectoryWriter(path);
}

DirectoryWriter::DirectoryWriter(DirectoryWriter&& other) noexcept = default;
DirectoryWriter& DirectoryWriter::operator=(DirectoryWriter&& other) noexcept = default;
DirectoryWriter::~DirectoryWriter() = default;

SystemResult<void> DirectoryWriter::write_file(std::string_view name,
                                               std::span<const std::byte> bytes,
                                               std::filesystem::perms permissions) const {
  // The name is converted from UTF-8 before it is joined to path_.
  return platform::write_file(path_ / path_from_utf8(name), bytes, permissions);
}

}  // namespace ostrevane::platform
