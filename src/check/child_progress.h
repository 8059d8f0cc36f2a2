// How a child bake of the cpu-maths run tells the check that started it how far it is: with
// kChildProgressOption, the bake writes one line per step to its standard error (a pipe, where
// it would otherwise show no progress), "progress DONE TOTAL PLACEMENTS ELAPSED_NS", which the
// check reads back and shows as its own progress line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "parallel_bake/area_bake.h"

namespace ostrevane::check {

inline constexpr std::string_view kChildProgressOption = "--progress-lines";

// The line for `progress`, line feed included.
std::string child_progress_line(const parallel_bake::Progress& progress);

// The progress a line (without its line feed) tells; nothing for any other line.
std::optional<parallel_bake::Progress> read_child_progress_line(std::string_view line);

// Gathers a child's standard error piece by piece and calls `report` for each whole progress
// line in it; other lines are passed over.
class ChildProgressReader {
 public:
  explicit ChildProgressReader(std::function<void(const parallel_bake::Progress&)> report)
      : report_(std::move(report)) {}

  void add(std::string_view piece);

 private:
  std::function<void(const parallel_bake::Progress&)> report_;
  std::string partial_;    // the start of a line whose end has not arrived
  bool overlong_ = false;  // that line is already too long to be a progress line
};

}  // namespace ostrevane::check
