#include "diff/file_compare.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "landblock_files/placement_line.h"

namespace ostrevane::diff {

namespace {

constexpr std::size_t kChunk = 256 * 1024;
// A line is kept up to one byte beyond the longest placement line: enough to show it and to
// know it is too long.
constexpr std::size_t kKeptLine = landblock_files::kMaxPlacementLineLength + 1;

// "16 MiB", or "1000 bytes" for a size that is not a whole number of MiB.
std::string size_text(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  return bytes % kMiB == 0 && bytes > 0 ? std::to_string(bytes / kMiB) + " MiB"
                                        : std::to_string(bytes) + " bytes";
}

// What read_whole read: its length in the buffer, and its digest when asked.
struct WholeFile {
  std::size_t length = 0;
  std::optional<digest::Sha256Digest> digest;
};

// The whole file into the start of `buffer` (grown as needed, never shrunk, so that a pair of
// small files costs no allocation), hashed when asked; fails beyond `cap` bytes, having read at
// most cap + 1 of them.
[[nodiscard]] std::expected<WholeFile, ReadFailure> read_whole(FileReader& file, Side side,
                                                               std::string& buffer, bool hash,
                                                               std::size_t cap) {
  std::optional<digest::Sha256> sha;
  if (hash) sha.emplace();
  std::size_t length = 0;
  while (true) {
    if (length > cap) {
      return std::unexpected(
          ReadFailure{side,
                      dat::IoError::from_message("refused: larger than " + size_text(cap) +
                                                 ", more than any landblock file a bake writes"),
                      true});
    }
    const std::size_t want = std::min(kChunk, cap + 1 - length);
    if (buffer.size() < length + want) {
      buffer.resize(std::min(std::max(length + want, 2 * buffer.size()), cap + 1));
    }
    auto got = file.read(std::span<char>(buffer.data() + length, want));
    if (!got) return std::unexpected(ReadFailure{side, std::move(got).error(), false});
    if (sha) sha->update(std::string_view(buffer.data() + length, *got));
    length += *got;
    if (*got == 0) break;
  }
  WholeFile whole;
  whole.length = length;
  if (sha) whole.digest = sha->finish();
  return whole;
}

// Lines of a text (a last line without a line feed counts too).
std::uint64_t count_lines(std::string_view text) {
  const auto feeds = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
  return feeds + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// The lines of a text one after the other.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : rest_(text) {}
  bool done() const { return rest_.empty(); }
  // The next line without its line feed, and whether it had one.
  std::string_view next(bool& terminated) {
    const std::size_t end = rest_.find('\n');
    terminated = end != std::string_view::npos;
    const std::string_view line = rest_.substr(0, end);
    rest_.remove_prefix(terminated ? end + 1 : rest_.size());
    return line;
  }

 private:
  std::string_view rest_;
};

SideLine side_line(std::string_view line, bool terminated) {
  return {std::string(line.substr(0, kKeptLine)), line.size() > kKeptLine, terminated};
}

// Pairs the lines of two texts that differ, line N against line N.
void pair_lines(std::string_view a, std::string_view b, const CompareLimits& limits,
                FileComparison& result) {
  const std::size_t keep = limits.keep_lines;
  LineCursor cursor_a(a);
  LineCursor cursor_b(b);
  for (std::uint64_t line = 1; !cursor_a.done() || !cursor_b.done(); ++line) {
    const bool has_a = !cursor_a.done();
    const bool has_b = !cursor_b.done();
    bool terminated_a = false;
    bool terminated_b = false;
    const std::string_view text_a = has_a ? cursor_a.next(terminated_a) : std::string_view();
    const std::string_view text_b = has_b ? cursor_b.next(terminated_b) : std::string_view();
    if (has_a && has_b && text_a == text_b && terminated_a == terminated_b) continue;
    ++result.differing_lines;
    if (result.lines.size() >= keep && result.line != 0 && !limits.on_differing_line) continue;
    LinePair pair;
    pair.line = line;
    if (has_a) pair.a = side_line(text_a, terminated_a);
    if (has_b) pair.b = side_line(text_b, terminated_b);
    if (result.line == 0) {
      result.line = line;
      result.line_a = pair.a;
      result.line_b = pair.b;
    }
    if (limits.on_differing_line) limits.on_differing_line(pair);
    if (result.lines.size() < keep) result.lines.push_back(std::move(pair));
  }
}

}  // namespace

std::expected<FileComparison, ReadFailure> FileComparer::compare(FileReader& a_file,
                                                                 FileReader& b_file, bool hash_a,
                                                                 bool hash_b,
                                                                 const CompareLimits& limits) {
  FileComparison result;
  auto whole_a = read_whole(a_file, Side::kA, buffer_a_, hash_a, limits.max_file_bytes);
  if (!whole_a) return std::unexpected(std::move(whole_a).error());
  // B is hashed once its bytes are known: equal bytes have A's digest, computed once.
  auto whole_b = read_whole(b_file, Side::kB, buffer_b_, false, limits.max_file_bytes);
  if (!whole_b) return std::unexpected(std::move(whole_b).error());
  const std::string_view a(buffer_a_.data(), whole_a->length);
  const std::string_view b(buffer_b_.data(), whole_b->length);
  result.identical = a == b;
  result.a = {count_lines(a), whole_a->digest};
  result.b.lines = result.identical ? result.a.lines : count_lines(b);
  if (hash_b) {
    result.b.digest = result.identical && result.a.digest ? result.a.digest : digest::sha256(b);
  }
  if (!result.identical) pair_lines(a, b, limits, result);
  return result;
}

std::expected<FileFacts, ReadFailure> FileComparer::scan(FileReader& file,
                                                         std::size_t max_file_bytes) {
  auto whole = read_whole(file, Side::kA, buffer_a_, true, max_file_bytes);
  if (!whole) return std::unexpected(std::move(whole).error());
  return FileFacts{count_lines(std::string_view(buffer_a_.data(), whole->length)), whole->digest};
}

std::expected<FileComparison, ReadFailure> compare_files(FileReader& a, FileReader& b, bool hash_a,
                                                         bool hash_b, const CompareLimits& limits) {
  FileComparer comparer;
  return comparer.compare(a, b, hash_a, hash_b, limits);
}

std::expected<FileFacts, ReadFailure> scan_file(FileReader& file, std::size_t max_file_bytes) {
  FileComparer comparer;
  return comparer.scan(file, max_file_bytes);
}

}  // namespace ostrevane::diff
