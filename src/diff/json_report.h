// The diff as one JSON document, for programs. Values of placement members stay the strings the
// lines hold ("20.428402"), as do their differences: a JSON number would be read back as a
// double and lose what the text says exactly. Landblock ids are "0xXXYY" strings; paths and
// lines are UTF-8, other bytes replaced by U+FFFD.
//
//   {
//     "identical": false,
//     "verdict": "different",
//     "summary": {"compared": 169, "identical": 165, "drifted": 2, "drifted_text": 1,
//                 "drifted_bits": 1, "unreadable": 0, "missing": 1, "only_in_a": 1,
//                 "only_in_b": 0, "file_problems": 1, "manifest_problems": 1, "incomplete": 0},
//     "files_read": true,
//     "a": {"path": "out/one", "kind": "bake", "manifest": true, "maths": "system",
//           "landblocks": 169},
//     "b": {...},
//     "maths_differ": true,
//     "only_in_a": ["0xA3AE"], "only_in_b": [],
//     "drifted": [
//       {"landblock": "0xA9B4", "drift": "text", "lines_a": 45, "lines_b": 46,
//        "differing_lines": 2,
//        "members": [{"member": "x", "lines": 1, "max_ulps": 5}],
//        "lines": [{"line": 12,
//          "a": {"text": "{...}", "truncated": false, "line_feed": true}, "b": {...},
//          "members": [{"member": "x", "a": "20.428402", "b": "20.428412",
//                       "b_minus_a": "0.000010", "ulps": 5}],
//          "malformed": []}]},
//       {"landblock": "0xA9B5", "drift": "bits", "lines_a": 45, "lines_b": 45,
//        "bits_a": "…", "bits_b": "…", "advice": "to name the placements and members, bake
//        both sides with --floats exact and diff again"}],
//     "file_problems": [{"landblock": "0xA9B7", "side": "A", "path": "…",
//       "problem": "edited_after_bake", "manifest_lines": 3, "file_lines": 3,
//       "manifest_sha256": "…", "file_sha256": "…"}],
//     "manifest_problems": [{"side": "B", "path": "…", "line": 3, "message": "…"}],
//     "lines_not_kept": 0
//   }
//
// A side's "kind" is "bake", "determinism_run", "incomplete_bake" or "malformed_manifest"; one
// without a manifest has "maths": null. A side's line absent (its file ended) is null;
// "b_minus_a" is null for ids and non-finite floats, "ulps" for all but finite floats. A file
// problem is "edited_after_bake", "unreadable" or "too_large" (with a "message"), or
// "not_in_manifest". "files_read" is false with --trust-manifests: identical landblocks may not
// have been read, and an identical verdict reads "identical by manifest (files not read)".
// "lines_not_kept" counts the differing lines beyond the bound.
#pragma once

#include <string>

#include "diff/bake_diff.h"

namespace ostrevane::diff {

// The document, indented by two spaces, ending in a line feed.
std::string render_json(const BakeDiff& diff);

}  // namespace ostrevane::diff
