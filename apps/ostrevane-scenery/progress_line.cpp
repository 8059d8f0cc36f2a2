/*
 * Formats the text lines of a bake's console output. The progress line comes from a
 * parallel_bake::Progress snapshot, with throughput and an estimate of time left. The summary line
 * gives counts, elapsed seconds and skipped records by kind, and the skipped lines give one line
 * per skipped record.
 */
#include "ostrevane-scenery/progress_line.h"

#include <cstdio>

#include "dat/strings.h"

namespace ostrevane::scenery_tool {

namespace {

double seconds(std::chrono::steady_clock::duration elapsed) {
  return std::chrono::duration<double>(elapsed).count();
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

std::string progress_line(const parallel_bake::Progress& progress) {
  const double elapsed = seconds(progress.elapsed);
  // With no elapsed time yet, the rate shows as 0 and the time left is left out.
  const double rate = elapsed > 0 ? static_cast<double>(progress.done) / elapsed : 0;
  std::string line = "  " + std::to_string(progress.done) + "/" + std::to_string(progress.total) +
                     " landblocks  " + std::to_string(progress.placements) + " placements  " +
                     fixed(rate, 0) + " landblocks/s";
  if (rate > 0 && progress.done < progress.total) {
    // Time left is the remaining count divided by the rate, rounded to whole seconds. 64302 left
    // at 2468 per second is 26.05, so 26, shown as 0:26. Minutes do not wrap into hours, so 3725 s
    // shows as 62:05.
    const auto left =
        static_cast<long long>(static_cast<double>(progress.total - progress.done) / rate + 0.5);
    char time[32];
    std::snprintf(time, sizeof time, "  %lld:%02lld left", left / 60, left % 60);
    line += time;
  }
  return line;
}

std::string summary_line(std::size_t landblocks, std::uint64_t placements,
                         std::chrono::steady_clock::duration elapsed,
                         const bake::SkipLog& skipped) {
  return "ostrevane-scenery: baked " + std::to_string(landblocks) + " landblocks, " +
         std::to_string(placements) + " placements in " + fixed(seconds(elapsed), 2) +
         " s; skipped " + std::to_string(skipped.count(bake::RecordKind::kLandblock)) +
         " landblock, " + std::to_string(skipped.count(bake::RecordKind::kScene)) + " scene and " +
         std::to_string(skipped.count(bake::RecordKind::kModel)) + " model records";
}

std::string skipped_lines(const bake::SkipLog& skipped) {
  std::string text;
  for (const auto& [key, reason] : skipped.records()) {
    text.append("  skipped ").append(bake::record_kind_name(key.first)).append(" 0x");
    // Each record id is written as eight upper-case hex digits after the kind name.
    text.append(dat::hex_upper(key.second, 8)).append(": ").append(reason).append("\n");
  }
  return text;
}

}  // namespace ostrevane::scenery_tool
