/*
 * Gathers what drawing a map rectangle needs for each landblock: terrain heights, road cells,
 * building footprints and placements. These come either from a fresh bake of the archives or from
 * a bake directory's files, and when a second directory is given, it also records how the two sets
 * of files differ. gather_map checks the directories and builds one MapLandblock per id.
 * gather_all then hands the landblocks out across threads to one shared Gatherer, whose atomic
 * byte counter caps the detailed lines of the whole area. read_landblock_lines splits and parses
 * each landblock's text, counts malformed lines and marks lines that one side has and the other
 * lacks.
 */
#include "map/map_area.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

#include "bake/record_fetch.h"
#include "dat/text_decode.h"
#include "formats/cell_landblock.h"
#include "landblock_files/bake_directory.h"
#include "landblock_files/landblock_file.h"
#include "landblock_files/landblock_lines.h"
#include "landblock_files/placement_line_view.h"
#include "platform/paths.h"

namespace ostrevane::map {

namespace {

// Sets bit 8·qx + qy for each of the 8×8 cells whose terrain entry at index qx·9 + qy has road
// bits. For example, cell (1, 2) reads entry 11 and sets bit 10.
std::uint64_t road_cells(const formats::CellLandblock& terrain) {
  std::uint64_t cells = 0;
  for (std::size_t qx = 0; qx < 8; ++qx) {
    for (std::size_t qy = 0; qy < 8; ++qy) {
      if (formats::terrain_road_bits(terrain.terrain[qx * 9 + qy]) != 0) {
        cells |= std::uint64_t{1} << (8 * qx + qy);
      }
    }
  }
  return cells;
}

// "16 MiB", or "1000 bytes" for a size that is not a whole number of MiB.
std::string size_text(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // A zero size reads "0 bytes", not "0 MiB".
  return bytes % kMiB == 0 && bytes > 0 ? std::to_string(bytes / kMiB) + " MiB"
                                        : std::to_string(bytes) + " bytes";
}

// The landblock's file in `directory`: its bytes, or nothing when there is no such file.
[[nodiscard]] std::expected<std::optional<std::string>, error_chain::ErrorChain>
read_landblock_file(const std::string& directory, std::uint16_t id, std::size_t limit) {
  const std::string path = platform::join_path(directory, landblock_files::landblock_file_name(id));
  auto read = landblock_files::read_file_prefix(path, limit);
  if (!read) {
    return std::unexpected(
        error_chain::ErrorChain::from(read.error()).context("read " + dat::lossy_utf8(path)));
  }
  // A missing file is not an error: the empty optional is passed on, and the landblock is marked
  // as not baked.
  if (!*read) return std::optional<std::string>();
  // A file longer than the limit is refused outright rather than drawn from its prefix.
  if (!(*read)->complete) {
    return std::unexpected(
        error_chain::ErrorChain("larger than " + size_text(limit) + ": too large to draw")
            .context("read " + dat::lossy_utf8(path)));
  }
  // Every line drawn costs its fixed size as well as its bytes.
  const std::string& bytes = (*read)->bytes;
  std::size_t lines = static_cast<std::size_t>(std::ranges::count(bytes, '\n'));
  // A last line without a line feed still counts: "a\nb" is two lines.
  if (!bytes.empty() && bytes.back() != '\n') ++lines;
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  // The limit times kDrawnFileFactor, held at the largest size_t instead of wrapping around.
  const std::size_t drawn_limit = limit > kMax / kDrawnFileFactor ? kMax : limit * kDrawnFileFactor;
  // The first test keeps bytes + lines · kDrawnLineCost from overflowing before the second test
  // compares it; an empty file skips both.
  if (lines > 0 && (lines > (kMax - bytes.size()) / kDrawnLineCost ||
                    bytes.size() + lines * kDrawnLineCost > drawn_limit)) {
    return std::unexpected(
        error_chain::ErrorChain(std::to_string(lines) + " lines in " +
                                std::to_string(bytes.size()) + " bytes come to more than " +
                                size_text(drawn_limit) + " once drawn: too large to draw")
            .context("read " + dat::lossy_utf8(path)));
  }
  return std::optional<std::string>(std::move((*read)->bytes));
}

// For each line of `lines`, whether `others` lacks it, repeats counted: of a line held twice by
// `lines` and once by `others`, the second is lacking.
std::vector<bool> lacking(const std::vector<std::string_view>& lines,
                          const std::vector<std::string_view>& others) {
  // held counts each line of others, and each match uses up one count, so repeated lines pair off
  // one to one. For example, lines {a, a, b} against others {a, c} gives {false, true, true}.
  std::unordered_map<std::string_view, std::size_t> held;
  for (std::string_view line : others) ++held[line];
  std::vector<bool> result(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto it = held.find(lines[i]);
    if (it != held.end() && it->second > 0) {
      --it->second;
    } else {
      result[i] = true;
    }
  }
  return result;
}

class Gatherer {
 public:
  // Holds references, so inputs and options must outlive it. Several threads call gather on one
  // Gatherer, and drawn_line_bytes_ is the only state it changes.
  Gatherer(const bake::BakeInputs& inputs, const MapOptions& options, bool overview)
      : inputs_(inputs), options_(options), overview_(overview) {}

  [[nodiscard]] std::expected<void, error_chain::ErrorChain> gather(bake::BakeCaches& caches,
                                                                    MapLandblock& landblock) {
    const std::uint16_t id = landblock.id;
    std::optional<formats::CellLandblock> terrain;
    std::optional<std::string> here;
    // Without a bake directory, the landblock is baked here and its lines are formatted as a bake
    // file holds them, so both paths reach read_landblock_lines as file text.
    if (!options_.bake_dir) {
      bake::BakedLandblock baked =
          bake::bake_landblock_from_archives_with_ground(inputs_, caches, id);
      terrain = std::move(baked.terrain);
      landblock.buildings = std::move(baked.buildings);
      here = landblock_files::landblock_lines(id, baked.placements).text;
    } else {
      auto record = bake::fetch_terrain(inputs_, caches, id);
      // When no terrain record is fetched, the landblock gets no heights, roads or buildings, but
      // its file is still read.
      if (record) {
        terrain = std::move(*record);
        landblock.buildings = bake::building_footprints(inputs_, caches, id);
      }
      auto read = read_landblock_file(*options_.bake_dir, id, options_.max_file_bytes);
      if (!read) return std::unexpected(std::move(read).error());
      here = std::move(*read);
    }
    if (terrain) {
      landblock.heights = scenery::vertex_heights(inputs_.region, *terrain);
      landblock.road_cells = road_cells(*terrain);
    }

    std::optional<std::string> there;
    if (options_.diff_dir) {
      auto read = read_landblock_file(*options_.diff_dir, id, options_.max_file_bytes);
      if (!read) return std::unexpected(std::move(read).error());
      there = std::move(*read);
    }

    read_landblock_lines(landblock, here, there, options_.diff_dir.has_value(), overview_);
    if (!overview_) {
      std::size_t bytes = 0;
      for (const auto* list : {&landblock.placements, &landblock.other_placements}) {
        // each line with its line feed, as the files hold them
        for (const MapPlacement& placement : *list) bytes += placement.line.size() + 1;
      }
      // fetch_add returns the total before this landblock, so adding bytes gives the running total
      // including it. The counter is shared across threads, so the landblock that fails is
      // whichever one pushes the total past the cap.
      if (drawn_line_bytes_.fetch_add(bytes) + bytes > options_.max_drawn_line_bytes) {
        return std::unexpected(
            error_chain::ErrorChain("the area's placement lines come to more than " +
                                    size_text(options_.max_drawn_line_bytes) +
                                    ": too many to draw in detail; draw a smaller area"));
      }
    }
    return {};
  }

 private:
  const bake::BakeInputs& inputs_;
  const MapOptions& options_;
  bool overview_;
  // Atomic because gather runs on several threads at once.
  std::atomic<std::size_t> drawn_line_bytes_{0};
};

// Runs `gather` over every landblock on `jobs` threads, each with its own caches. Once a
// landblock fails no later one is taken, but the earlier ones still are: the error reported is
// that of the first landblock in id order that fails, whatever the scheduling.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> gather_all(
    Gatherer& gatherer, std::vector<MapLandblock>& landblocks, std::size_t jobs) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> out_of_memory{false};
  std::mutex mutex;
  std::size_t failed_slot = landblocks.size();  // guarded by mutex
  // Drops to the failing slot, so no thread takes a slot past it, while lower slots, which may
  // hold an earlier failure, are still gathered.
  std::atomic<std::size_t> stop_at{landblocks.size()};
  std::optional<error_chain::ErrorChain> error;
  const auto work = [&] {
    try {
      bake::BakeCaches caches;
      for (;;) {
        const std::size_t slot = next.fetch_add(1);
        // next keeps counting past the end; each thread stops at its first slot at or beyond
        // stop_at.
        if (slot >= stop_at.load() || out_of_memory.load()) break;
        if (auto done = gatherer.gather(caches, landblocks[slot]); !done) {
          std::lock_guard lock(mutex);
          // Only a failure earlier than any recorded one replaces the error, so the error kept is
          // the lowest failing slot among those gathered.
          if (slot < failed_slot) {
            failed_slot = slot;
            stop_at.store(slot);
            error = std::move(done).error();
          }
        }
      }
    } catch (const std::bad_alloc&) {
      // Running out of memory in any thread makes every thread stop at its next slot, and it is
      // reported ahead of any gather error.
      out_of_memory.store(true);
    }
  };
  // Capped at kMaxMapJobs and at the landblock count, and raised to at least one. For example, 16
  // jobs over 3 landblocks, with kMaxMapJobs of at least 3, gives 3 workers, the calling thread
  // included. With no landblocks, one worker runs and stops at slot 0.
  jobs = std::clamp<std::size_t>(std::min({jobs, kMaxMapJobs, landblocks.size()}), 1, kMaxMapJobs);
  {
    // The calling thread is itself one worker; leaving this block joins the jthreads before any
    // result is read.
    std::vector<std::jthread> workers;
    workers.reserve(jobs - 1);
    for (std::size_t w = 1; w < jobs; ++w) workers.emplace_back(work);
    work();
  }
  if (out_of_memory.load()) return std::unexpected(error_chain::out_of_memory_error());
  if (error) return std::unexpected(std::move(*error));
  return {};
}

}  // namespace

std::uint64_t MapArea::placements() const {
  std::uint64_t total = 0;
  for (const MapLandblock& landblock : landblocks) total += landblock.placement_count;
  return total;
}

std::size_t MapArea::drifted() const {
  std::size_t total = 0;
  for (const MapLandblock& landblock : landblocks) {
    total += landblock.drift != LandblockDrift::kNone ? 1 : 0;
  }
  return total;
}

std::size_t MapArea::malformed_lines() const {
  std::size_t total = 0;
  for (const MapLandblock& landblock : landblocks) total += landblock.malformed_lines;
  return total;
}

bool is_overview(const area::Rectangle& rectangle) {
  return rectangle.width() > kMaxDetailedSide || rectangle.height() > kMaxDetailedSide;
}

std::optional<MapPlacement> read_map_placement(std::string_view line) {
  auto view = landblock_files::parse_placement_line(line);
  if (!view) return std::nullopt;
  MapPlacement placement;
  placement.line = std::string(line);
  placement.obj_id = view->obj_id.value;
  placement.x = view->x.value();
  placement.y = view->y.value();
  // The heading is 2·atan2(qz, qw), with qx and qy left unread. For example, qw = qz ≈ 0.7071
  // gives π/2.
  placement.heading = 2.0 * std::atan2(view->qz.value(), view->qw.value());
  placement.scale = view->scale.value();
  return placement;
}

void read_landblock_lines(MapLandblock& landblock, const std::optional<std::string>& here,
                          const std::optional<std::string>& there, bool compared, bool overview) {
  landblock.baked = here.has_value();
  const std::vector<std::string_view> here_lines =
      here ? landblock_files::split_lines(*here) : std::vector<std::string_view>();
  // Stays all false unless both files exist and differ, so lines of an uncompared or identical
  // landblock are never marked.
  std::vector<bool> differs(here_lines.size());
  if (compared) {
    if (here && there) {
      // Identical bytes skip the line-by-line comparison altogether.
      if (*here != *there) {
        landblock.drift = LandblockDrift::kDrifted;
        const std::vector<std::string_view> there_lines = landblock_files::split_lines(*there);
        differs = lacking(here_lines, there_lines);
        const std::vector<bool> there_differs = lacking(there_lines, here_lines);
        // Lines that only the other file has are kept for drawing and marked as differing, except
        // in an overview. Malformed ones among them are dropped and not counted.
        for (std::size_t i = 0; i < there_lines.size() && !overview; ++i) {
          if (!there_differs[i]) continue;
          if (auto placement = read_map_placement(there_lines[i])) {
            placement->differs = true;
            landblock.other_placements.push_back(std::move(*placement));
          }
        }
      }
    } else if (here) {
      landblock.drift = LandblockDrift::kMissingThere;
    } else if (there) {
      landblock.drift = LandblockDrift::kMissingHere;
    }
  }
  for (std::size_t i = 0; i < here_lines.size(); ++i) {
    auto placement = read_map_placement(here_lines[i]);
    // A malformed line is counted but is neither drawn nor counted as a placement; differs is
    // still indexed by the line's position in here_lines.
    if (!placement) {
      ++landblock.malformed_lines;
      continue;
    }
    ++landblock.placement_count;
    if (overview) continue;
    placement->differs = differs[i];
    landblock.placements.push_back(std::move(*placement));
  }
}

std::expected<MapArea, error_chain::ErrorChain> gather_map(const bake::BakeInputs& inputs,
                                                           const MapOptions& options) {
  // Both directories are checked before any landblock is gathered.
  for (const auto& directory : {options.bake_dir, options.diff_dir}) {
    if (!directory) continue;
    if (auto listed = landblock_files::check_directory(*directory); !listed) {
      return std::unexpected(error_chain::ErrorChain::from(listed.error())
                                 .context("read bake directory " + dat::lossy_utf8(*directory)));
    }
  }
  MapArea map;
  map.rectangle = options.rectangle;
  map.overview = is_overview(options.rectangle);
  map.compared = options.diff_dir.has_value();
  // Slots follow the order landblock_ids gives, and this is the order gather_all's earliest
  // failure refers to.
  for (std::uint16_t id : area::landblock_ids(options.rectangle)) {
    map.landblocks.emplace_back().id = id;
  }
  Gatherer gatherer(inputs, options, map.overview);
  if (auto gathered = gather_all(gatherer, map.landblocks, options.jobs); !gathered) {
    return std::unexpected(std::move(gathered).error());
  }
  return map;
}

}  // namespace ostrevane::map
