#include "diff/file_compare.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "landblock_files/placement_line.h"

namespace ostrevane::diff {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// A line is kept up to one byte beyond the longest placement line: enough to show it and to
// know it is too long.
constexpr std::size_t kKeptLine = landblock_files::kMaxPlacementLineLength + 1;

// One file read chunk by chunk, hashed as it is read when asked.
class Stream {
 public:
  Stream(FileReader& file, bool hash) : file_(file), buffer_(new char[kChunk]) {
    if (hash) hash_.emplace();
  }

  // The bytes not yet consumed, reading the next chunk when none are left; empty at the end.
  [[nodiscard]] std::expected<std::string_view, dat::IoError> available() {
    if (position_ == end_) {
      auto got = file_.read(std::span<char>(buffer_.get(), kChunk));
      if (!got) return std::unexpected(std::move(got).error());
      position_ = 0;
      end_ = *got;
      if (hash_) hash_->update(std::string_view(buffer_.get(), end_));
    }
    return std::string_view(buffer_.get() + position_, end_ - position_);
  }
  void consume(std::size_t count) { position_ += count; }
  std::optional<digest::Sha256Digest> digest() {
    if (!hash_) return std::nullopt;
    return hash_->finish();
  }

 private:
  FileReader& file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  std::optional<digest::Sha256> hash_;
};

// Counts the lines of bytes fed to it and keeps the start of the line it is in.
class LineTracker {
 public:
  void feed(std::string_view bytes) {
    const std::size_t last = bytes.rfind('\n');
    if (last != std::string_view::npos) {
      complete_ += static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
      current_.clear();
      current_length_ = 0;
      bytes.remove_prefix(last + 1);
    }
    current_length_ += bytes.size();
    current_.append(bytes.substr(0, kKeptLine - std::min(kKeptLine, current_.size())));
  }
  // Lines ended by a line feed so far.
  std::uint64_t complete() const { return complete_; }
  // Every line, counting the one begun and not yet ended.
  std::uint64_t total() const { return complete_ + (current_length_ > 0 ? 1 : 0); }
  const std::string& current() const { return current_; }
  std::uint64_t current_length() const { return current_length_; }

 private:
  std::uint64_t complete_ = 0;
  std::string current_;
  std::uint64_t current_length_ = 0;
};

// Finishes one side after the files parted: its line there (begun by `common`), then the count
// of the lines after it.
[[nodiscard]] std::expected<std::optional<SideLine>, dat::IoError> finish_side(
    Stream& stream, const LineTracker& common, std::uint64_t& lines) {
  SideLine line{common.current(), common.current_length() > common.current().size(), false};
  bool any = common.current_length() > 0;
  // The rest of the line where the files part.
  while (!line.terminated) {
    auto bytes = stream.available();
    if (!bytes) return std::unexpected(std::move(bytes).error());
    if (bytes->empty()) break;
    any = true;
    const std::size_t end = bytes->find('\n');
    const std::string_view part = bytes->substr(0, end);
    const std::size_t room = kKeptLine - std::min(kKeptLine, line.text.size());
    line.text.append(part.substr(0, room));
    line.truncated = line.truncated || part.size() > room;
    line.terminated = end != std::string_view::npos;
    stream.consume(line.terminated ? end + 1 : part.size());
  }
  // The lines after it.
  LineTracker rest;
  while (true) {
    auto bytes = stream.available();
    if (!bytes) return std::unexpected(std::move(bytes).error());
    if (bytes->empty()) break;
    rest.feed(*bytes);
    stream.consume(bytes->size());
  }
  lines = common.complete() + (any ? 1 : 0) + rest.total();
  if (!any) return std::nullopt;
  return line;
}

std::string_view common_prefix(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  if (std::memcmp(a.data(), b.data(), n) == 0) return a.substr(0, n);
  const auto [end, unused] =
      std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin());
  return a.substr(0, static_cast<std::size_t>(end - a.begin()));
}

}  // namespace

std::expected<FileComparison, ReadFailure> compare_files(FileReader& a_file, FileReader& b_file,
                                                         bool hash_a, bool hash_b) {
  Stream a(a_file, hash_a);
  Stream b(b_file, hash_b);
  const auto failed = [](Side side, dat::IoError error) {
    return std::unexpected(ReadFailure{side, std::move(error)});
  };
  // Byte for byte while the files agree.
  LineTracker common;
  FileComparison result;
  while (true) {
    auto a_bytes = a.available();
    if (!a_bytes) return failed(Side::kA, std::move(a_bytes).error());
    auto b_bytes = b.available();
    if (!b_bytes) return failed(Side::kB, std::move(b_bytes).error());
    if (a_bytes->empty() && b_bytes->empty()) {
      result.identical = true;
      break;
    }
    const std::string_view same = common_prefix(*a_bytes, *b_bytes);
    common.feed(same);
    a.consume(same.size());
    b.consume(same.size());
    if (same.size() < std::min(a_bytes->size(), b_bytes->size()) || a_bytes->empty() ||
        b_bytes->empty()) {
      break;
    }
  }
  if (result.identical) {
    result.a.lines = result.b.lines = common.total();
  } else {
    result.line = common.complete() + 1;
    auto line_a = finish_side(a, common, result.a.lines);
    if (!line_a) return failed(Side::kA, std::move(line_a).error());
    auto line_b = finish_side(b, common, result.b.lines);
    if (!line_b) return failed(Side::kB, std::move(line_b).error());
    result.line_a = std::move(*line_a);
    result.line_b = std::move(*line_b);
  }
  result.a.digest = a.digest();
  result.b.digest = b.digest();
  return result;
}

std::expected<FileFacts, dat::IoError> scan_file(FileReader& file) {
  Stream stream(file, true);
  LineTracker lines;
  while (true) {
    auto bytes = stream.available();
    if (!bytes) return std::unexpected(std::move(bytes).error());
    if (bytes->empty()) break;
    lines.feed(*bytes);
    stream.consume(bytes->size());
  }
  return FileFacts{lines.total(), stream.digest()};
}

}  // namespace ostrevane::diff
