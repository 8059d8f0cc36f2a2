/*
 * Writes and parses the one-line progress records a child bake sends on its standard error, and
 * reassembles such lines from arbitrary chunks of that stream. The writer and the parser agree on
 * a prefix and four space-separated decimals: done, total, placements and elapsed nanoseconds.
 */
#include "check/child_progress.h"

#include <charconv>
#include <cstdint>

namespace ostrevane::check {

namespace {

constexpr std::string_view kPrefix = "progress ";

// The next space-separated decimal number of `text`, consumed; nothing when there is none.
template <class T>
std::optional<T> next_number(std::string_view& text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Fails on empty text, a leading space or a value out of range for T; a minus sign is accepted
  // only for the signed nanoseconds.
  if (error != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  // Only one separating space is consumed, so two spaces make the next number fail.
  if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return value;
}

}  // namespace

std::string child_progress_line(const parallel_bake::Progress& progress) {
  const auto nanoseconds =
      std::chrono::duration_cast<std::chrono::nanoseconds>(progress.elapsed).count();
  return std::string(kPrefix) + std::to_string(progress.done) + " " +
         std::to_string(progress.total) + " " + std::to_string(progress.placements) + " " +
         std::to_string(nanoseconds) + "\n";
}

std::optional<parallel_bake::Progress> read_child_progress_line(std::string_view line) {
  if (!line.starts_with(kPrefix)) return std::nullopt;
  line.remove_prefix(kPrefix.size());
  const auto done = next_number<std::size_t>(line);
  const auto total = next_number<std::size_t>(line);
  const auto placements = next_number<std::uint64_t>(line);
  const auto nanoseconds = next_number<std::int64_t>(line);
  // Anything after the fourth number and its one optional space rejects the line, e.g. "progress 1
  // 2 3 4 x".
  if (!done || !total || !placements || !nanoseconds || !line.empty()) return std::nullopt;
  parallel_bake::Progress progress;
  progress.done = *done;
  progress.total = *total;
  progress.placements = *placements;
  progress.elapsed = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::nanoseconds(*nanoseconds));
  return progress;
}

void ChildProgressReader::add(std::string_view piece) {
  // No progress line is longer than this: a longer line is passed over without being kept.
  constexpr std::size_t kLongest = 128;
  for (;;) {
    const std::size_t end = piece.find('\n');
    const std::string_view part = piece.substr(0, end);
    // Once partial_ plus this piece's share of the line passes 128 bytes, the rest of that line is
    // dropped up to its line feed, which clears the flag.
    overlong_ = overlong_ || partial_.size() + part.size() > kLongest;
    if (!overlong_) partial_.append(part);
    if (end == std::string_view::npos) return;
    if (!overlong_) {
      if (auto progress = read_child_progress_line(partial_)) report_(*progress);
    }
    partial_.clear();
    overlong_ = false;
    piece.remove_prefix(end + 1);
  }
}

}  // namespace ostrevane::check
