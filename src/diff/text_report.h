// The diff as text for a reader, one fact per line, the summary first:
//
//   summary: 169 compared: 167 identical, 2 drifted (1 text, 1 bits only), 0 unreadable; ...
//   A: out/one: 169 landblocks from its manifest (system maths)
//   B: out/two: 169 landblocks from its manifest (portable maths)
//   A was baked with system maths, B with portable maths
//   only in A: 0xA3AE 0xA3B0-0xA3B4
//   LB 0xA9B4: 45 vs 46 lines, 2 differing lines: x in 1 line (at most 5 ulps)
//     line 12:
//       A: {"obj_id":"0x01000022","x":20.428402,...}
//       B: {"obj_id":"0x01000022","x":20.428412,...}
//       x: 20.428402 -> 20.428412 (B - A = +0.000010, 5 ulps)
//     line 46:
//       A: [end of file]
//       B: {...}
//   LB 0xA9B5: 45 vs 45 lines, equal text, bits differ (drift under six decimals)
//   ...
//   1 landblock drifted in bits only (...): to name the placements and members, bake both
//   sides with --floats exact and diff again
//
// Paths and lines are shown as UTF-8, with control characters escaped (\x1B).
#pragma once

#include <string>

#include "diff/bake_diff.h"

namespace ostrevane::diff {

enum class TextShape {
  kFull,      // every finding, with the differing lines kept
  kStat,      // per landblock and per member counts and the largest distance, no lines
  kNameOnly,  // the ids of the landblocks that are not identical, one a line, nothing else
};

struct TextOptions {
  TextShape shape = TextShape::kFull;
};

// Every line ends in a line feed.
std::string render_text(const BakeDiff& diff, const TextOptions& options = {});

}  // namespace ostrevane::diff
