// The world a server shows: both archives, the bake the placements come from (baked here on
// demand, or read from a bake directory) and, when compared, the other bake. It answers two
// questions about a landblock: its detail (terrain, roads, buildings with their models, every
// placement, what could not be read, what differs from the other bake), kept in a bounded
// cache, and its summary (counts, heights, drift), computed once and kept for every landblock
// (about a hundred bytes each). A survey fills the summaries in the background, so that the
// overview of the whole world and the list of drifted landblocks come without a wait.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "bake/landblock_bake.h"
#include "bake/open_world.h"
#include "error_chain/error_chain.h"
#include "map/map_area.h"
#include "scenery/footprint.h"
#include "scenery/maths_library.h"
#include "serve/bounded_cache.h"

namespace ostrevane::serve {

inline constexpr std::size_t kWorldLandblocks = 65536;

struct WorldOptions {
  std::optional<std::string> bake_dir;  // read placements from here instead of baking
  std::optional<std::string> diff_dir;  // compare with this bake
  std::size_t detail_cache_bytes = std::size_t{96} << 20;
  std::size_t max_file_bytes = map::kMaxLandblockFileBytes;
};

struct Building {
  std::uint32_t model_id = 0;
  scenery::Footprint footprint;
};

// A placement whose line the other bake lacks, or one the other bake alone holds, and how far
// its values moved: the largest difference of a number member between it and the other bake's
// placement from the same vertex, scene object and model; infinite when there is none.
struct DriftedPlacement {
  double x = 0.0;
  double y = 0.0;
  double magnitude = 0.0;
  bool only_other = false;  // held by the other bake alone
};

struct SkippedRecord {
  const char* kind = "";  // "landblock", "scene" or "model"
  std::uint32_t id = 0;
  std::string reason;
};

struct LandblockDetail {
  map::MapLandblock map;  // heights, roads, placements (and the other bake's), drift state
  std::optional<std::array<std::uint16_t, 81>> terrain_words;
  std::vector<Building> buildings;
  std::vector<SkippedRecord> skipped;
  std::vector<DriftedPlacement> drifted;
  double drift_magnitude = 0.0;  // the largest of `drifted`, 0 without drift

  std::size_t cost() const;  // bytes held, roughly
};

struct LandblockSummary {
  bool has_terrain = false;
  bool baked = false;  // the bake holds the landblock
  std::uint32_t placements = 0;
  std::uint32_t buildings = 0;
  std::uint32_t malformed_lines = 0;
  float mean_height = 0.0f;
  map::LandblockDrift drift = map::LandblockDrift::kNone;
  double drift_magnitude = 0.0;
  std::vector<DriftedPlacement> drifted;  // at most kMaxSummaryDrifted
  std::vector<std::uint32_t> models;      // the distinct models placed, ascending
  std::string error;                      // why the landblock could not be read, if it could not
};

inline constexpr std::size_t kMaxSummaryDrifted = 32;

class World {
 public:
  // Takes the open archives; checks that the bake directories can be listed.
  [[nodiscard]] static std::expected<std::unique_ptr<World>, error_chain::ErrorChain> open(
      bake::OpenWorld archives, const scenery::MathsLibrary& maths, WorldOptions options);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const bake::OpenWorld& archives() const noexcept { return archives_; }
  const bake::BakeInputs& inputs() const noexcept { return inputs_; }
  const WorldOptions& options() const noexcept { return options_; }
  bool compared() const noexcept { return options_.diff_dir.has_value(); }
  // The region's lowest and highest terrain height: the fixed range of every height colour.
  std::pair<float, float> height_range() const noexcept { return height_range_; }

  // The landblock's detail, from the cache or made now. Fails when a landblock file of a bake
  // directory cannot be read or is too large.
  [[nodiscard]] std::expected<std::shared_ptr<const LandblockDetail>, error_chain::ErrorChain>
  detail(std::uint16_t id);

  // The landblock's summary, computed at its first use (a failure to read the landblock is kept
  // in its `error`). Stays valid as long as the world.
  const LandblockSummary& summary(std::uint16_t id);
  // The summary when it has been computed, else null.
  const LandblockSummary* summary_if_ready(std::uint16_t id) const;

  // Computes every landblock's summary on `workers` threads until done or asked to stop, from
  // the last landblock backwards (a request's overview goes forwards: the two share the work
  // rather than wait for each other).
  void survey(std::stop_token stop, std::size_t workers);
  // Summaries computed so far.
  std::size_t surveyed() const noexcept { return surveyed_.load(); }

  BoundedCache<std::uint16_t, LandblockDetail>::Stats detail_cache_stats() const {
    return details_.stats();
  }

 private:
  World(bake::OpenWorld archives, const scenery::MathsLibrary& maths, WorldOptions options);

  [[nodiscard]] std::expected<LandblockDetail, error_chain::ErrorChain> make_detail(
      std::uint16_t id);
  // A summary straight from the bake, without the lines: when nothing is read or compared.
  LandblockSummary baked_summary(std::uint16_t id);
  std::unique_ptr<bake::BakeCaches> take_caches();
  void give_back(std::unique_ptr<bake::BakeCaches> caches);

  bake::OpenWorld archives_;
  bake::BakeInputs inputs_;
  WorldOptions options_;
  std::pair<float, float> height_range_;
  BoundedCache<std::uint16_t, LandblockDetail> details_;

  std::mutex caches_mutex_;
  std::vector<std::unique_ptr<bake::BakeCaches>> idle_caches_;

  std::unique_ptr<LandblockSummary[]> summaries_;
  std::unique_ptr<std::once_flag[]> summary_once_;
  std::unique_ptr<std::atomic<bool>[]> summary_ready_;
  std::atomic<std::size_t> surveyed_{0};
  std::atomic<std::size_t> survey_next_{0};
};

// How far the values of two placement lines are apart: the largest absolute difference of
// their number members (positions, turn, scale); infinite when a member is not a finite number
// in one of them, or when either is not a placement line.
double placement_distance(std::string_view a, std::string_view b);

// The key that pairs a placement with its counterpart in another bake: model, source vertex and
// scene object index, from the line's text; nothing for a line that is not a placement line.
std::optional<std::string> placement_key(std::string_view line);

}  // namespace ostrevane::serve
