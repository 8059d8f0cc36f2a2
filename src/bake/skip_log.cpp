/*
 * Names record kinds, and counts or merges skipped records. When both logs hold a key, merging
 * keeps this log's reason.
 */
#include "bake/skip_log.h"

#include <algorithm>

namespace ostrevane::bake {

const char* record_kind_name(RecordKind kind) noexcept {
  switch (kind) {
    case RecordKind::kLandblock: return "landblock";
    case RecordKind::kScene: return "scene";
    case RecordKind::kModel: return "model";
  }
  // Reached only for a value outside the three enumerators, such as one cast from an integer.
  return "record";
}

void SkipLog::merge(const SkipLog& other) {
  for (const auto& [key, reason] : other.records_) records_.try_emplace(key, reason);
}

std::size_t SkipLog::count(RecordKind kind) const {
  return static_cast<std::size_t>(
      std::count_if(records_.begin(), records_.end(),
                    [kind](const auto& entry) { return entry.first.first == kind; }));
}

}  // namespace ostrevane::bake
