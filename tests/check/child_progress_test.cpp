/*
 * Tests the reading of a child's progress lines: a ChildProgressReader fed standard error in
 * pieces of any size calls back once per complete, well-formed line that child_progress_line
 * writes, and read_child_progress_line parses one such line on its own.
 */
#include "check/child_progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace ostrevane::check {
namespace {

parallel_bake::Progress progress(std::size_t done, std::size_t total, std::uint64_t placements,
                                 std::chrono::nanoseconds elapsed) {
  parallel_bake::Progress p;
  p.done = done;
  p.total = total;
  p.placements = placements;
  // The field holds steady_clock's duration, so the span given in nanoseconds is cast to it.
  p.elapsed = std::chrono::duration_cast<std::chrono::steady_clock::duration>(elapsed);
  return p;
}

// What the reader reports of a child's standard error cut into pieces anywhere: the progress
// lines, in order, and nothing of the other lines.
TEST(ChildProgress, ReaderReportsTheProgressLinesOfAnyPieces) {
  const parallel_bake::Progress first = progress(1, 169, 45, std::chrono::milliseconds(20));
  const parallel_bake::Progress last = progress(169, 169, 7569, std::chrono::seconds(2));
  const std::string stream = "ostrevane-scenery: portal=p cell=c\n" + child_progress_line(first) +
                             "progress 1 2\n" + "progress 1 2 3 4 5\n" + "progress x y z w\n" +
                             child_progress_line(last) + "ostrevane-scenery: baked ...\n" +
                             "progress 3 4 5";  // cut off: no line feed
  // Pieces of one byte, of seven (cutting lines in the middle) and of the whole stream must all
  // give the same two reports.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, stream.size()}) {
    std::vector<std::pair<std::size_t, std::uint64_t>> seen;
    ChildProgressReader reader(
        [&seen](const parallel_bake::Progress& p) { seen.emplace_back(p.done, p.placements); });
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      // substr shortens the last piece when fewer than `piece` bytes remain.
      reader.add(std::string_view(stream).substr(at, piece));
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::size_t, std::uint64_t>>{{1, 45}, {169, 7569}}))
        << "pieces of " << piece;
  }
  // The fourth number is nanoseconds: 2000000000 gives back the 2 seconds of `last`, while a
  // 200-character line that is no progress line gives nothing.
  const auto read = read_child_progress_line("progress 169 169 7569 2000000000");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->elapsed, last.elapsed);
  EXPECT_EQ(read->total, 169u);
  EXPECT_FALSE(read_child_progress_line(std::string(200, 'x')));
}

}  // namespace
}  // namespace ostrevane::check
