// Where an archive's bytes come from: every read the archive layer makes goes through a
// ByteSource, as a positioned read of exactly n bytes at an absolute offset. Two sources: an open
// file (FileSource) and bytes in memory (MemorySource). Nothing here prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <utility>

#include "dat/error.h"
#include "platform/file.h"

namespace ostrevane::dat {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Fills `out` with the bytes at `offset` and on: the whole of `out` or an error. The end of the
  // data before `out` is full fails with the short-read error "failed to fill whole buffer"
  // (IoError::unexpected_eof); any other failure is the system's error. Reads of a source never
  // change what a later read returns, and may be made from several threads at once.
  [[nodiscard]] virtual std::expected<void, IoError> read_exact_at(
      std::uint64_t offset, std::span<std::uint8_t> out) const = 0;

  // The number of bytes the source holds.
  [[nodiscard]] virtual std::expected<std::uint64_t, IoError> length() const = 0;
};

// Bytes in memory, borrowed: they must outlive the source and stay unchanged.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) noexcept : bytes_(bytes) {}

  [[nodiscard]] std::expected<void, IoError> read_exact_at(
      std::uint64_t offset, std::span<std::uint8_t> out) const override;
  [[nodiscard]] std::expected<std::uint64_t, IoError> length() const override {
    return bytes_.size();
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// A file opened read-only, owned through the platform's file: closed when the source is
// destroyed.
class FileSource final : public ByteSource {
 public:
  // Opens `path`, exactly as passed. The operating-system error when it cannot be opened.
  [[nodiscard]] static std::expected<FileSource, IoError> open(const std::filesystem::path& path);

  // Moves the file position to `offset` and reports where it landed: the start of the header,
  // which is then read with positioned reads from there.
  [[nodiscard]] std::expected<void, IoError> seek_to(std::uint64_t offset);
  [[nodiscard]] std::expected<std::uint64_t, IoError> position() const;

  // Partial reads are continued at the following offset; no read uses or moves the position.
  [[nodiscard]] std::expected<void, IoError> read_exact_at(
      std::uint64_t offset, std::span<std::uint8_t> out) const override;
  [[nodiscard]] std::expected<std::uint64_t, IoError> length() const override;

 private:
  explicit FileSource(platform::File file) noexcept : file_(std::move(file)) {}

  platform::File file_;
};

}  // namespace ostrevane::dat
