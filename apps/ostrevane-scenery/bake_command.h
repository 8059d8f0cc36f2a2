// ostrevane-scenery bake: bakes an area, or the whole world, into one file per landblock and a
// manifest, on several threads.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "area/area.h"
#include "bake/archive_location.h"
#include "error_chain/error_chain.h"
#include "scenery/maths_library.h"

namespace ostrevane::scenery_tool {

// The archives a command reads: given on the command line, or found as the determinism tool
// finds them.
struct ArchiveOptions {
  std::optional<std::string> portal;
  std::optional<std::string> cell;
};

// Which landblocks: a rectangle, every landblock with terrain, or (neither) the ring.
struct AreaOptions {
  std::optional<area::Rectangle> rectangle;
  bool all = false;
};

struct BakeOptions {
  ArchiveOptions archives;
  AreaOptions area;
  std::size_t jobs = 1;
  std::string out_dir;
  scenery::MathsChoice maths = scenery::MathsChoice::kSystem;
  bool quiet = false;
  bool verbose = false;
  // Progress as lines for the check that started this bake (check/child_progress.h).
  bool progress_lines = false;
};

// What the process gives every command: the environment's choices and the built-in locations.
struct Context {
  bake::Environment environment;
  bake::Locations locations;
  bool progress_terminal = false;  // standard error is a terminal
};

[[nodiscard]] std::expected<void, error_chain::ErrorChain> run_bake(const BakeOptions& options,
                                                                    const Context& context);

}  // namespace ostrevane::scenery_tool
