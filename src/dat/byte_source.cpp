#include "dat/byte_source.h"

#include <cstring>

#include "platform/file_system.h"

namespace ostrevane::dat {

std::expected<void, IoError> MemorySource::read_exact_at(std::uint64_t offset,
                                                         std::span<std::uint8_t> out) const {
  if (offset > bytes_.size() || out.size() > bytes_.size() - offset) {
    return std::unexpected(IoError::unexpected_eof());
  }
  if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
  return {};
}

// Opening never waits, whatever the path names: a FIFO without a writer would otherwise hold the
// open forever. A FIFO, device or socket is refused ("not a regular file"); a directory opens,
// and its reads fail with EISDIR, as the archive reader reports it.
std::expected<FileSource, IoError> FileSource::open(const std::filesystem::path& path) {
  auto file = platform::File::open_read_only(path, platform::OpenMode::kNonBlocking);
  if (!file) return std::unexpected(IoError::from_system(file.error()));
  auto regular = file->is_regular();
  if (!regular) return std::unexpected(IoError::from_system(regular.error()));
  if (!*regular && !platform::is_directory(path)) {
    return std::unexpected(
        IoError::from_system(platform::make_error_code(platform::Refusal::kNotRegularFile)));
  }
  return FileSource(std::move(*file));
}

std::expected<void, IoError> FileSource::seek_to(std::uint64_t offset) {
  auto moved = file_.seek_to(offset);
  if (!moved) return std::unexpected(IoError::from_system(moved.error()));
  return {};
}

std::expected<std::uint64_t, IoError> FileSource::position() const {
  auto position = file_.position();
  if (!position) return std::unexpected(IoError::from_system(position.error()));
  return *position;
}

std::expected<void, IoError> FileSource::read_exact_at(std::uint64_t offset,
                                                       std::span<std::uint8_t> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    auto n = file_.read_some_at(offset + done, out.subspan(done));
    if (!n) return std::unexpected(IoError::from_system(n.error()));
    if (*n == 0) return std::unexpected(IoError::unexpected_eof());
    done += *n;
  }
  return {};
}

std::expected<std::uint64_t, IoError> FileSource::length() const {
  auto length = file_.length();
  if (!length) return std::unexpected(IoError::from_system(length.error()));
  return *length;
}

}  // namespace ostrevane::dat
