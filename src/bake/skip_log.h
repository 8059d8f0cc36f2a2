// The records a bake could not read and went on without. Inside the bake a missing or unreadable
// record is not an error, it only means fewer placements; the log lets a tool say which records
// those were. Each record is logged once, with the first reason met.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace ostrevane::bake {

enum class RecordKind {
  kLandblock,  // a landblock's terrain (0xXXYYFFFF) or landblock info (0xXXYYFFFE)
  kScene,
  kModel,  // a setup model or a graphics object, a setup model's parts included
};

// "landblock", "scene" or "model".
const char* record_kind_name(RecordKind kind) noexcept;

class SkipLog {
 public:
  using Key = std::pair<RecordKind, std::uint32_t>;

  void add(RecordKind kind, std::uint32_t id, std::string reason) {
    records_.try_emplace({kind, id}, std::move(reason));
  }
  // Adds every record of `other` not logged here yet.
  void merge(const SkipLog& other);

  std::size_t count(RecordKind kind) const;
  // By kind, then by id.
  const std::map<Key, std::string>& records() const noexcept { return records_; }

 private:
  std::map<Key, std::string> records_;
};

}  // namespace ostrevane::bake
