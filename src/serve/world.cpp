/*
 * Answers questions about landblocks of one world from its archives, and optionally from a bake
 * directory and a second bake to compare against. make_detail assembles terrain, roads, buildings
 * with footprints, placement lines, drift and unreadable records, borrowing a pooled set of bake
 * caches for the duration. detail keeps the results in a byte-bounded cache keyed by landblock id,
 * priced by LandblockDetail::cost. summary derives a small record once per landblock under a
 * per-id once_flag and publishes it through a release-stored ready flag, which summary_if_ready
 * reads with acquire. survey walks all 65536 ids from the top down on several threads, sharing an
 * atomic cursor.
 */
#include "serve/world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <unordered_map>

#include "bake/record_fetch.h"
#include "dat/text_decode.h"
#include "formats/cell_landblock.h"
#include "formats/landblock_info.h"
#include "landblock_files/bake_directory.h"
#include "landblock_files/landblock_file.h"
#include "landblock_files/landblock_lines.h"
#include "landblock_files/placement_line_view.h"
#include "platform/paths.h"
#include "scenery/height.h"
#include "scenery/scene_choice.h"

namespace ostrevane::serve {

namespace {

// Stands for a drift that cannot be measured: no counterpart, an unparsable line, a non-finite
// member, or a landblock missing on one side.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Sets bit 8*qx+qy when the terrain word at vertex (qx, qy) carries road bits. Words are laid out
// 9 per row, so (2, 3) reads terrain[21] and sets bit 19. Only the 8×8 lower-corner vertices are
// read, so the ninth row and column never set a bit.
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

// The landblock's file in `directory`: its bytes, or nothing when there is none.
[[nodiscard]] std::expected<std::optional<std::string>, error_chain::ErrorChain>
read_landblock_file(const std::string& directory, std::uint16_t id, std::size_t limit) {
  const std::string path = platform::join_path(directory, landblock_files::landblock_file_name(id));
  auto read = landblock_files::read_file_prefix(path, limit);
  if (!read) {
    return std::unexpected(
        error_chain::ErrorChain::from(read.error()).context("read " + dat::lossy_utf8(path)));
  }
  // A missing file is not an error: the landblock simply has no lines in that bake.
  if (!*read) return std::optional<std::string>();
  // A prefix that stopped at `limit` means the file is larger. The whole detail fails rather than
  // drawing a truncated landblock.
  if (!(*read)->complete) {
    return std::unexpected(error_chain::ErrorChain("larger than " + std::to_string(limit) +
                                                   " bytes: too large to draw")
                               .context("read " + dat::lossy_utf8(path)));
  }
  return std::optional<std::string>(std::move((*read)->bytes));
}

// The records the landblock's bake needed that could not be read: its own records, and the
// scenes its vertices chose and the models those scenes and its buildings name, as the caches
// logged them (a record is logged by the first bake that met it, so the log is asked by id).
std::vector<SkippedRecord> skipped_records(const bake::BakeInputs& inputs, bake::BakeCaches& caches,
                                           std::uint16_t id, const LandblockDetail& detail) {
  const auto& log = caches.skipped.records();
  std::vector<SkippedRecord> skipped;
  // Records only what the caches' log holds. A record already noted under the same kind name is
  // not repeated, so a model named by several buildings or scenes appears once.
  const auto note = [&](bake::RecordKind kind, std::uint32_t record) {
    auto it = log.find({kind, record});
    if (it == log.end()) return;
    for (const SkippedRecord& seen : skipped) {
      if (seen.id == record && seen.kind == bake::record_kind_name(kind)) return;
    }
    skipped.push_back({bake::record_kind_name(kind), record, it->second});
  };
  // The record ids are the landblock id in the high 16 bits with 0xFFFF for the terrain record and
  // 0xFFFE for the buildings record; landblock 0xA9B4 gives 0xA9B4FFFF and 0xA9B4FFFE.
  const std::uint32_t key = std::uint32_t{id} << 16;
  note(bake::RecordKind::kLandblock, key | 0xFFFF);
  note(bake::RecordKind::kLandblock, key | 0xFFFE);
  for (const Building& building : detail.buildings)
    note(bake::RecordKind::kModel, building.model_id);
  // Scenes are chosen from the terrain words, so without them only the landblock's own records and
  // its buildings' models can be reported.
  if (!detail.terrain_words) return skipped;
  for (std::uint32_t vx = 0; vx < 9; ++vx) {
    for (std::uint32_t vy = 0; vy < 9; ++vy) {
      const auto scene =
          scenery::vertex_scene(inputs.region, id, vx, vy, (*detail.terrain_words)[vx * 9 + vy]);
      if (!scene) continue;
      note(bake::RecordKind::kScene, *scene);
      // A scene the cache cannot give adds no models; its own failure was already noted just
      // above.
      if (const auto* objects = caches.scenes.lookup(inputs.portal, *scene)) {
        for (const formats::ObjectDesc& object : *objects) {
          note(bake::RecordKind::kModel, object.object_id);
        }
      }
    }
  }
  return skipped;
}

// Pairs the placements that differ with their counterparts (same key) and measures how far
// each moved.
void measure_drift(LandblockDetail& detail) {
  // Keys of the other bake's placements map to their indices. It is a multimap, because several
  // lines can share a key.
  std::unordered_multimap<std::string, std::size_t> others;
  const auto& other_placements = detail.map.other_placements;
  for (std::size_t i = 0; i < other_placements.size(); ++i) {
    if (auto key = placement_key(other_placements[i].line)) others.emplace(std::move(*key), i);
  }
  std::vector<bool> paired(other_placements.size());
  // Each differing placement claims the first not-yet-paired counterpart with its key, so
  // duplicate keys pair off in order. A placement without one keeps an infinite magnitude.
  for (const map::MapPlacement& placement : detail.map.placements) {
    if (!placement.differs) continue;
    double magnitude = kInfinity;
    if (auto key = placement_key(placement.line)) {
      auto [first, last] = others.equal_range(*key);
      for (auto it = first; it != last; ++it) {
        if (paired[it->second]) continue;
        paired[it->second] = true;
        magnitude = placement_distance(placement.line, other_placements[it->second].line);
        break;
      }
    }
    detail.drifted.push_back({placement.x, placement.y, magnitude, false});
  }
  // Counterparts nobody claimed exist only in the other bake and are listed with only_other set.
  for (std::size_t i = 0; i < other_placements.size(); ++i) {
    if (!paired[i]) {
      detail.drifted.push_back({other_placements[i].x, other_placements[i].y, kInfinity, true});
    }
  }
  for (const DriftedPlacement& drifted : detail.drifted) {
    detail.drift_magnitude = std::max(detail.drift_magnitude, drifted.magnitude);
  }
  // A landblock present in just one bake drifts infinitely, whatever its individual placements
  // measured.
  if (detail.map.drift == map::LandblockDrift::kMissingHere ||
      detail.map.drift == map::LandblockDrift::kMissingThere) {
    detail.drift_magnitude = kInfinity;
  }
}

}  // namespace

double placement_distance(std::string_view a, std::string_view b) {
  auto fa = landblock_files::parse_placement_line(a);
  auto fb = landblock_files::parse_placement_line(b);
  if (!fa || !fb) return kInfinity;
  const auto members_a = landblock_files::members(*fa);
  const auto members_b = landblock_files::members(*fb);
  double largest = 0.0;
  // Member kinds come from `a` alone. Members with identical text are skipped, so equal lines give
  // 0 even where the text is not a finite number. For example, x of "10.5" against "10.25"
  // contributes 0.25.
  for (std::size_t i = 0; i < landblock_files::kPlacementMembers; ++i) {
    if (members_a[i].kind != landblock_files::MemberKind::kFloat) continue;
    if (members_a[i].text == members_b[i].text) continue;
    const double d = std::fabs(landblock_files::LineFloat{members_a[i].text}.value() -
                               landblock_files::LineFloat{members_b[i].text}.value());
    // Once a difference is infinite the result stays infinite, since later maxima cannot lower it.
    largest = std::isfinite(d) ? std::max(largest, d) : kInfinity;
  }
  return largest;
}

std::optional<std::string> placement_key(std::string_view line) {
  auto view = landblock_files::parse_placement_line(line);
  if (!view) return std::nullopt;
  // Joins model, source cell x, source cell y and object index with ':'. Texts "1234", "3", "5",
  // "0" give "1234:3:5:0". The texts are compared as written, not as numbers.
  std::string key(view->obj_id.text);
  for (const auto* member : {&view->source_cell_x, &view->source_cell_y, &view->source_obj_idx})
    key.append(":").append(member->text);
  return key;
}

std::size_t LandblockDetail::cost() const {
  std::size_t bytes = sizeof(LandblockDetail) + buildings.size() * sizeof(Building) +
                      drifted.size() * sizeof(DriftedPlacement);
  for (const auto* list : {&map.placements, &map.other_placements}) {
    for (const map::MapPlacement& placement : *list) {
      // Counts each line's capacity rather than its size, since that is what the string holds.
      bytes += sizeof(map::MapPlacement) + placement.line.capacity();
    }
  }
  for (const SkippedRecord& record : skipped) bytes += sizeof record + record.reason.size();
  return bytes;
}

World::World(bake::OpenWorld archives, const scenery::MathsLibrary& maths, WorldOptions options)
    : archives_(std::move(archives)),
      inputs_{archives_.region, archives_.portal, archives_.cell, maths},
      options_(std::move(options)),
      details_(options_.detail_cache_bytes),
      summaries_(new LandblockSummary[kWorldLandblocks]),
      summary_once_(new std::once_flag[kWorldLandblocks]),
      summary_ready_(new std::atomic<bool>[kWorldLandblocks]) {
  // Only finite heights set the range; a table with none gives (0, 0), so colours still have a
  // defined range.
  const auto& table = archives_.region.land_height_table;
  float low = std::numeric_limits<float>::infinity();
  float high = -low;
  for (float h : table) {
    if (!std::isfinite(h)) continue;
    low = std::min(low, h);
    high = std::max(high, h);
  }
  height_range_ = low <= high ? std::pair{low, high} : std::pair{0.0f, 0.0f};
  // Every flag starts false, so summary_if_ready returns null until summary publishes that
  // landblock.
  for (std::size_t i = 0; i < kWorldLandblocks; ++i) summary_ready_[i].store(false);
}

World::~World() = default;

std::expected<std::unique_ptr<World>, error_chain::ErrorChain> World::open(
    bake::OpenWorld archives, const scenery::MathsLibrary& maths, WorldOptions options) {
  // Each directory given must be listable before the world exists, so a mistyped path fails at
  // start rather than on every request.
  for (const auto& directory : {options.bake_dir, options.diff_dir}) {
    if (!directory) continue;
    if (auto listed = landblock_files::check_directory(*directory); !listed) {
      return std::unexpected(error_chain::ErrorChain::from(listed.error())
                                 .context("read bake directory " + dat::lossy_utf8(*directory)));
    }
  }
  return std::unique_ptr<World>(new World(std::move(archives), maths, std::move(options)));
}

std::unique_ptr<bake::BakeCaches> World::take_caches() {
  std::lock_guard lock(caches_mutex_);
  // A new set is made whenever none is idle, so the pool grows to the largest number of
  // simultaneous bakes and keeps them.
  if (idle_caches_.empty()) return std::make_unique<bake::BakeCaches>();
  auto caches = std::move(idle_caches_.back());
  idle_caches_.pop_back();
  return caches;
}

void World::give_back(std::unique_ptr<bake::BakeCaches> caches) {
  std::lock_guard lock(caches_mutex_);
  idle_caches_.push_back(std::move(caches));
}

std::expected<LandblockDetail, error_chain::ErrorChain> World::make_detail(std::uint16_t id) {
  // Returns the caches on every exit, including the early error returns below.
  struct Lease {
    World& world;
    std::unique_ptr<bake::BakeCaches> caches;
    ~Lease() { world.give_back(std::move(caches)); }
  } lease{*this, take_caches()};
  bake::BakeCaches& caches = *lease.caches;

  LandblockDetail detail;
  detail.map.id = id;
  const std::uint32_t key = std::uint32_t{id} << 16;
  std::optional<formats::CellLandblock> terrain;
  std::optional<std::string> here;
  const bool has_terrain_record = archives_.cell.find(key | 0xFFFF) != nullptr;
  if (!has_terrain_record) {
    // most of a small world: said here rather than logged in the caches by every bake
    detail.skipped.push_back({"landblock", key | 0xFFFF, "no terrain record in the cell archive"});
  }
  // Without a bake directory the landblock is baked now, and its placements are written as file
  // text so both paths feed the same line reader. With no terrain record, `here` stays empty.
  if (!options_.bake_dir && has_terrain_record) {
    bake::BakedLandblock baked =
        bake::bake_landblock_from_archives_with_ground(inputs_, caches, id);
    terrain = std::move(baked.terrain);
    here = landblock_files::landblock_lines(id, baked.placements).text;
  } else if (options_.bake_dir) {
    if (has_terrain_record) {
      // With a bake directory the terrain record is read only to draw heights and roads. A failure
      // is logged in the caches so skipped_records reports it.
      auto record = bake::fetch_record<formats::CellLandblock>(archives_.cell, key | 0xFFFF);
      if (record) {
        terrain = std::move(*record);
      } else {
        caches.skipped.add(bake::RecordKind::kLandblock, key | 0xFFFF, std::move(record).error());
      }
    }
    auto read = read_landblock_file(*options_.bake_dir, id, options_.max_file_bytes);
    if (!read) return std::unexpected(std::move(read).error());
    here = std::move(*read);
  }
  if (terrain) {
    detail.map.heights = scenery::vertex_heights(inputs_.region, *terrain);
    detail.map.road_cells = road_cells(*terrain);
    // Copies at most 81 words; a shorter record leaves the remaining vertices zero.
    std::array<std::uint16_t, 81> words{};
    std::copy_n(terrain->terrain.begin(), std::min<std::size_t>(81, terrain->terrain.size()),
                words.begin());
    detail.terrain_words = words;
  }

  // the buildings with their models, as the bake keeps scenery off them
  if (const dat::DatFileEntry* entry = archives_.cell.find(key | 0xFFFE)) {
    auto info = bake::fetch_entry<formats::LandblockInfo>(archives_.cell, *entry);
    if (info) {
      for (const formats::BuildInfo& building : info->buildings) {
        // Buildings whose mesh the cache cannot give are left out of `buildings`; skipped_records
        // can still report their model from the cache log.
        if (const auto* mesh = caches.meshes.lookup(archives_.portal, building.model_id)) {
          detail.buildings.push_back(
              {building.model_id,
               scenery::building_footprint(*mesh, building.frame, inputs_.maths)});
        }
      }
    } else {
      caches.skipped.add(bake::RecordKind::kLandblock, key | 0xFFFE, std::move(info).error());
    }
  }

  std::optional<std::string> there;
  if (options_.diff_dir) {
    auto read = read_landblock_file(*options_.diff_dir, id, options_.max_file_bytes);
    if (!read) return std::unexpected(std::move(read).error());
    there = std::move(*read);
  }
  map::read_landblock_lines(detail.map, here, there, compared(), false);
  // Drift is measured only when a second bake is compared.
  if (compared()) measure_drift(detail);
  auto found = skipped_records(inputs_, caches, id, detail);
  detail.skipped.insert(detail.skipped.end(), found.begin(), found.end());
  return detail;
}

std::expected<std::shared_ptr<const LandblockDetail>, error_chain::ErrorChain> World::detail(
    std::uint16_t id) {
  // Nothing holds a lock between this lookup and the insert below, so threads missing the same id
  // at once each make their own detail.
  if (auto kept = details_.find(id)) return kept;
  auto made = make_detail(id);
  if (!made) return std::unexpected(std::move(made).error());
  auto shared = std::make_shared<const LandblockDetail>(std::move(*made));
  details_.insert(id, shared, shared->cost());
  return shared;
}

LandblockSummary World::baked_summary(std::uint16_t id) {
  LandblockSummary summary;
  // No terrain record: the default summary, with `baked` false and no counts.
  if (archives_.cell.find(std::uint32_t{id} << 16 | 0xFFFF) == nullptr) return summary;
  bake::BakedLandblock baked;
  {
    auto caches = take_caches();
    baked = bake::bake_landblock_from_archives_with_ground(inputs_, *caches, id);
    give_back(std::move(caches));
  }
  summary.has_terrain = baked.terrain.has_value();
  summary.baked = true;
  summary.placements = static_cast<std::uint32_t>(baked.placements.size());
  summary.buildings = static_cast<std::uint32_t>(baked.buildings.size());
  if (baked.terrain) {
    const scenery::VertexHeights heights = scenery::vertex_heights(inputs_.region, *baked.terrain);
    double total = 0.0;
    // Non-finite heights count as 0 but still divide by 81. All 81 at 10 give 10; one NaN among
    // them gives 810-10 = 800, and 800/81 ≈ 9.88.
    for (float h : heights) total += std::isfinite(h) ? h : 0.0f;
    summary.mean_height = static_cast<float>(total / 81.0);
  }
  for (const scenery::Placement& placement : baked.placements) {
    summary.models.push_back(placement.obj_id);
  }
  std::sort(summary.models.begin(), summary.models.end());
  summary.models.erase(std::unique(summary.models.begin(), summary.models.end()),
                       summary.models.end());
  summary.models.shrink_to_fit();
  return summary;
}

const LandblockSummary& World::summary(std::uint16_t id) {
  // Concurrent callers for the same id wait for the one computing. If the computation throws, the
  // flag stays unset and a later call tries again.
  std::call_once(summary_once_[id], [&] {
    LandblockSummary& summary = summaries_[id];
    // With neither directory given, a plain bake suffices and no line text is built. Otherwise the
    // summary goes through make_detail, whose result is not put in the detail cache.
    if (!options_.bake_dir && !options_.diff_dir) {
      summary = baked_summary(id);
      summary_ready_[id].store(true, std::memory_order_release);
      surveyed_.fetch_add(1);
      return;
    }
    auto made = make_detail(id);
    if (!made) {
      // A failed landblock still counts as ready and surveyed; its summary carries only the error
      // text.
      summary.error = made.error().report();
    } else {
      const LandblockDetail& detail = *made;
      summary.has_terrain = detail.map.heights.has_value();
      summary.baked = detail.map.baked;
      summary.placements = static_cast<std::uint32_t>(detail.map.placement_count);
      summary.buildings = static_cast<std::uint32_t>(detail.buildings.size());
      summary.malformed_lines = static_cast<std::uint32_t>(detail.map.malformed_lines);
      if (detail.map.heights) {
        double total = 0.0;
        for (float h : *detail.map.heights) total += std::isfinite(h) ? h : 0.0f;
        summary.mean_height = static_cast<float>(total / 81.0);
      }
      summary.drift = detail.map.drift;
      summary.drift_magnitude = detail.drift_magnitude;
      // Keeps only the first kMaxSummaryDrifted (32) entries, though drift_magnitude covers them
      // all.
      summary.drifted.assign(
          detail.drifted.begin(),
          detail.drifted.begin() +
              static_cast<std::ptrdiff_t>(std::min(detail.drifted.size(), kMaxSummaryDrifted)));
      for (const map::MapPlacement& placement : detail.map.placements) {
        summary.models.push_back(placement.obj_id);
      }
      std::sort(summary.models.begin(), summary.models.end());
      summary.models.erase(std::unique(summary.models.begin(), summary.models.end()),
                           summary.models.end());
      summary.models.shrink_to_fit();
    }
    summary_ready_[id].store(true, std::memory_order_release);
    surveyed_.fetch_add(1);
  });
  return summaries_[id];
}

const LandblockSummary* World::summary_if_ready(std::uint16_t id) const {
  // The acquire load pairs with the release store in summary, so a non-null result has all its
  // fields written.
  return summary_ready_[id].load(std::memory_order_acquire) ? &summaries_[id] : nullptr;
}

void World::survey(std::stop_token stop, std::size_t workers) {
  const auto work = [&] {
    while (!stop.stop_requested()) {
      // The cursor is shared by every survey call, so a second call continues where the first got
      // to. Cursor value 0 is landblock 0xFFFF, value 1 is 0xFFFE, and so on.
      const std::size_t next = survey_next_.fetch_add(1);
      if (next >= kWorldLandblocks) return;
      try {
        (void)summary(static_cast<std::uint16_t>(kWorldLandblocks - 1 - next));
      } catch (const std::bad_alloc&) {
        // call_once leaves that landblock's flag unset, so it is not counted as surveyed.
        return;  // left for a request to compute, or to fail there
      }
    }
  };
  std::vector<std::jthread> threads;
  // Starts workers−1 threads and works on the calling one too; 0 workers is treated as 1. The
  // jthreads join when `threads` goes out of scope, so the call returns only once every worker has
  // stopped.
  for (std::size_t w = 1; w < std::max<std::size_t>(workers, 1); ++w) threads.emplace_back(work);
  work();
}

}  // namespace ostrevane::serve
