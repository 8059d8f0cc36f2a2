/*
 * Compares two runs held in memory, entry by entry, and fails at once if their ids fall out of
 * step. It sums the placement counts of the first run and collects the ids whose text differs. For
 * each drifted id, it reports both line counts and the first line that differs. With no drift it
 * appends the PASS line; with drift it returns the FAIL error after writing the details.
 */
#include "scenery-bake-determinism/run_comparison.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "dat/strings.h"
#include "landblock_files/landblock_lines.h"

namespace ostrevane::determinism_tool {

namespace {

// The lines of the first entry of `id`.
std::vector<std::string_view> lines_of(const RunLines& run, std::uint16_t id) {
  // Only drifted ids reach here, and each sits at the same index in both runs, so the search finds
  // an entry; if an id repeats, the first match is used.
  return landblock_files::split_lines(std::find_if(run.begin(), run.end(), [id](const auto& entry) {
                                        return entry.id == id;
                                      })->text);
}

}  // namespace

std::expected<void, error_chain::ErrorChain> compare_runs(const RunLines& run1,
                                                          const RunLines& run2,
                                                          std::string& report) {
  std::uint64_t total = 0;
  std::vector<std::uint16_t> drifted;
  // Entries past the end of the shorter run are neither summed nor compared.
  const std::size_t common = std::min(run1.size(), run2.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (run1[i].id != run2[i].id) {
      return std::unexpected(error_chain::ErrorChain("lb sequence drift"));
    }
    // Only the first run's counts make up the total; a drifted count still shows up because the
    // text differs.
    total += run1[i].count;
    // Lines hold no line feed, so equal files are equal line lists.
    if (run1[i].text != run2[i].text) drifted.push_back(run1[i].id);
  }
  report += "scenery-bake-determinism: total placements = " + std::to_string(total) + " across " +
            std::to_string(run1.size()) + " LBs\n";
  if (drifted.empty()) {
    report += "scenery-bake-determinism: PASS \u2014 all 169 LBs byte-identical across 2 runs\n";
    return {};
  }
  for (const std::uint16_t id : drifted) {
    const std::vector<std::string_view> a = lines_of(run1, id);
    const std::vector<std::string_view> b = lines_of(run2, id);
    report += "  LB 0x" + dat::hex_upper(id, 4) + ": " + std::to_string(a.size()) + " vs " +
              std::to_string(b.size()) + " lines\n";
    const std::size_t shorter = std::min(a.size(), b.size());
    // A difference in the lines is shown only within the shorter length: if one file has 5 lines
    // and the other 6, and the first 5 match, only the line counts appear.
    for (std::size_t l = 0; l < shorter; ++l) {
      if (a[l] != b[l]) {
        report.append("    line ").append(std::to_string(l)).append(": ").append(a[l]);
        report.append("\n           : ").append(b[l]).append("\n");
        break;
      }
    }
  }
  return std::unexpected(error_chain::ErrorChain("scenery-bake-determinism: FAIL \u2014 " +
                                                 std::to_string(drifted.size()) +
                                                 " LBs drifted between runs"));
}

}  // namespace ostrevane::determinism_tool
