/*
 * Builds the whole demo world as two archives in memory. The portal archive holds the models, 28
 * scenes that place them, and one region describing time, sky, sound, scene types and terrain
 * types. The cell archive holds, for each landblock made, a terrain record and most often an info
 * record with buildings and objects. Portal content comes from one Random seeded by options.seed
 * and drawn in a fixed order. Each landblock instead has its own Random, plus noise over global
 * coordinates, so a landblock comes out the same whether the full world or only the small block is
 * made.
 */
#include "demo_world/demo_world.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "demo_world/internal/demo_models.h"
#include "demo_world/internal/demo_random.h"
#include "formats/cell_landblock.h"
#include "formats/landblock_info.h"
#include "formats/region.h"
#include "formats/scene.h"
#include "write/archive_writer.h"
#include "write/landblock_encoder.h"
#include "write/region_encoder.h"
#include "write/scene_encoder.h"

namespace ostrevane::demo_world {

namespace {

// A hash of a lattice point, for terrain noise that is the same whichever landblocks are made.
std::uint32_t lattice_hash(std::uint64_t seed, std::int64_t x, std::int64_t y) {
  // A fresh Random per lattice point makes the hash depend only on the seed and the coordinates,
  // not on any draw order. Negative coordinates wrap through the unsigned cast.
  Random r(seed ^ (static_cast<std::uint64_t>(x) * 0x9E3779B1ull) ^
           (static_cast<std::uint64_t>(y) * 0x85EBCA77ull << 20));
  return static_cast<std::uint32_t>(r.next());
}

// Smooth value noise in [0, 1) over global vertex coordinates, one lattice cell per `scale`.
float value_noise(std::uint64_t seed, double x, double y, double scale) {
  const double gx = x / scale;
  const double gy = y / scale;
  // floor, unlike truncation, keeps cell boundaries right for negative coordinates. For example,
  // gx = -0.5 gives x0 = -1 and tx = 0.5.
  const auto x0 = static_cast<std::int64_t>(std::floor(gx));
  const auto y0 = static_cast<std::int64_t>(std::floor(gy));
  const double tx = gx - static_cast<double>(x0);
  const double ty = gy - static_cast<double>(y0);
  const auto corner = [&](std::int64_t dx, std::int64_t dy) {
    // The top 24 bits of the hash, divided by 2^24, give a corner value in [0, 1).
    return (lattice_hash(seed, x0 + dx, y0 + dy) >> 8) / 16777216.0;
  };
  // The easing 3t² - 2t³ flattens the blend at lattice points, so the noise has no creases there.
  // For example, t = 0.25 gives 0.15625.
  const double sx = tx * tx * (3 - 2 * tx);
  const double sy = ty * ty * (3 - 2 * ty);
  // top blends the y0 row along x and bottom the y0 + 1 row. The result blends the two along y, so
  // it stays within the range of the four corners.
  const double top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * sx;
  const double bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * sx;
  return static_cast<float>(top + (bottom - top) * sy);
}

// ---------------------------------------------------------------------------------------------
// Scenes and the region

constexpr std::uint32_t kFirstScene = 0x12000001;
constexpr std::uint32_t kSceneCount = 28;
constexpr std::uint32_t kMissingScene = 0x120000FF;      // listed by a scene type, not stored
constexpr std::uint32_t kMissingModel = 0x010000FF;      // placed by a scene, not stored
constexpr std::uint32_t kUnknownKindModel = 0x03000001;  // neither graphics object nor setup

formats::ObjectDesc object_desc(Random& random, std::uint32_t object_id, float frequency) {
  formats::ObjectDesc o;
  o.object_id = object_id;
  o.frame.origin = {random.real(0, 12), random.real(0, 12), 0};
  o.frame.orientation = heading_quaternion(random.real(0, 6.28f));
  o.frequency = frequency;
  o.displace_x = random.chance(0.85) ? random.real(2, 24) : 0.0f;
  o.displace_y = random.chance(0.85) ? random.real(2, 24) : -1.0f;
  o.min_scale = random.real(0.5f, 1.1f);
  // When chance(0.15) comes up, max_scale equals min_scale and the scale range has zero width.
  o.max_scale = random.chance(0.15) ? o.min_scale : o.min_scale + random.real(0.1f, 0.8f);
  o.max_rotation = random.chance(0.85) ? random.real(30, 360) : 0.0f;
  o.min_slope = 0.0f;
  o.max_slope = random.real(0.5f, 1.5f);
  o.skip_flag = random.chance(0.04) ? 1 : 0;
  return o;
}

void add_scenes(Random& random, const ModelIds& models, std::vector<write::ArchiveFile>& files) {
  for (std::uint32_t i = 0; i < kSceneCount; ++i) {
    formats::Scene scene;
    scene.id = kFirstScene + i;
    const std::uint32_t count = random.range(4, 14);
    for (std::uint32_t k = 0; k < count; ++k) {
      // Scenes lean towards one kind: forests, scrub, rocky ground.
      const std::uint32_t kind = (i % 3 + (random.chance(0.3) ? random.range(1, 2) : 0)) % 3;
      const std::vector<std::uint32_t>& pool = kind == 0   ? models.trees
                                               : kind == 1 ? models.bushes
                                                           : models.rocks;
      // The upper bound is pool.size() - 1, so every pool must be non-empty. add_models fills all
      // three.
      std::uint32_t id = pool[random.range(0, static_cast<std::uint32_t>(pool.size()) - 1)];
      // A small share of placements point at kMissingModel or kUnknownKindModel, neither of which
      // add_models stores.
      if (random.chance(0.02)) id = random.chance(0.5) ? kMissingModel : kUnknownKindModel;
      scene.objects.push_back(object_desc(random, id, random.real(0.02f, 0.45f)));
    }
    files.push_back({scene.id, write::encode_scene(scene), random.chance(0.25)});
  }
}

constexpr std::uint32_t kSceneTypes = 16;
constexpr std::uint32_t kTerrainTypes = 14;

formats::Region make_region(Random& random) {
  formats::Region region;
  // make_demo_world stores the region under this same id.
  region.id = 0x13000000;
  region.header_word_1 = 1;
  region.header_word_2 = 0x00010000;
  region.name = "Ostrevane Demo Vale";
  region.land_param_1 = 2;
  region.land_param_2 = 256;
  region.land_param_3 = 24.0f;
  region.land_param_4 = 8;
  region.land_param_5 = 9;
  region.land_param_6 = 192.0f;
  region.land_param_7 = 0x00000100;
  region.land_param_8 = 0x0000FFFF;
  for (std::size_t i = 0; i < region.land_height_table.size(); ++i) {
    const float h = static_cast<float>(i);
    // For example, index 10 gives 20 + 0.4 = 20.4, and index 100 gives 200 + 40 = 240.
    region.land_height_table[i] = 2.0f * h + 0.004f * h * h;  // gentle lowlands, steep peaks
  }

  formats::GameTime& time = region.game_time;
  time.time_value = 3600.0;
  time.time_word_1 = 7620;
  time.time_word_2 = 16;
  time.time_word_3 = 12;
  time.label = "Vale Reckoning";
  for (const char* name : {"Dawnsong", "Highsun", "Evenfall", "Deepnight"}) {
    // The braced initialiser evaluates left to right, so the range draw always comes before the
    // chance draw on every compiler.
    time.times_of_day.push_back({random.range(0, 1000), random.chance(0.5), name});
  }
  time.labels = {"Firstday", "Seconday", "Thirdday", "Restday"};
  for (const char* name : {"Thaw", "Bloom", "Harvest", "Frost"}) {
    time.seasons.push_back({random.range(0, 100), name});
  }

  region.section_mask = formats::Region::kSkyBit | formats::Region::kSoundBit |
                        formats::Region::kSceneBit | formats::Region::kMiscBit;
  formats::SkyDesc sky;
  sky.sky_value_1 = 0.25;
  sky.sky_value_2 = 0.75;
  formats::DayGroup day;
  day.word = 1;
  day.name = "Clear";
  // Only the counts are set here: one day group with two entries, and one sky time with two
  // entries, all default-constructed.
  day.entries.resize(2);
  day.sky_times.resize(1);
  day.sky_times[0].entries.resize(2);
  sky.day_groups.push_back(day);
  region.sky_desc = sky;
  formats::SoundDesc sound;
  sound.ambient_descs.resize(2);
  sound.ambient_descs[0].entries.resize(3);
  region.sound_desc = sound;

  // Scene types draw from one to three scenes; one lists a scene that is not stored and one
  // lists none.
  formats::SceneDesc scenes;
  // Type 15 lists no scenes, and type 7 lists its drawn scenes followed by kMissingScene.
  for (std::uint32_t t = 0; t < kSceneTypes; ++t) {
    formats::SceneType type;
    type.leading_word = t;
    if (t == kSceneTypes - 1) {
      scenes.scene_types.push_back(type);  // no scenes: scenery-free
      continue;
    }
    const std::uint32_t count = random.range(1, 3);
    for (std::uint32_t k = 0; k < count; ++k) {
      // Scene ids are drawn from the 28 stored scenes and may repeat within one type.
      type.scene_ids.push_back(kFirstScene + random.range(0, kSceneCount - 1));
    }
    if (t == 7) type.scene_ids.push_back(kMissingScene);
    scenes.scene_types.push_back(type);
  }
  region.scene_desc = scenes;

  // Terrain types list up to eight scene types for the scene selector; the last is water, with
  // none, and some entries point past the scene types.
  const char* names[kTerrainTypes] = {"Meadow", "Forest", "Heath", "Rock",   "Sand",
                                      "Marsh",  "Grove",  "Scree", "Steppe", "Orchard",
                                      "Tundra", "Ash",    "Glade", "Water"};
  for (std::uint32_t t = 0; t < kTerrainTypes; ++t) {
    formats::TerrainType type;
    type.name = names[t];
    // terrain_word steps by 0x00100000 per type, so type 3 gets 0x00300000.
    type.terrain_word = 0x00100000u * t;
    if (t != kTerrainTypes - 1) {
      const std::uint32_t count = random.range(3, 8);
      for (std::uint32_t k = 0; k < count; ++k) {
        // When chance(0.05) comes up, the index is kSceneTypes + 3 = 19, past the last scene type,
        // 15.
        type.scene_type_indices.push_back(random.chance(0.05) ? kSceneTypes + 3
                                                              : random.range(0, kSceneTypes - 1));
      }
    }
    region.terrain_desc.terrain_types.push_back(type);
  }
  region.terrain_desc.trailer_word_1 = 0x10;
  region.terrain_desc.trailer_word_2 = 0x20;
  region.terrain_desc.trailer_pairs_1 = {{1, 2}, {3, 4}};
  region.terrain_desc.trailer_entries.resize(1);
  region.region_misc = formats::RegionMisc{1, 2, 3, 4, 5, 6};
  return region;
}

// ---------------------------------------------------------------------------------------------
// Landblocks

struct LandblockMaker {
  std::uint64_t seed;
  const ModelIds& models;

  // Terrain words and heights from noise over global vertex coordinates, so neighbouring
  // landblocks meet; roads run along a few global grid lines.
  formats::CellLandblock terrain(std::uint16_t id) const {
    formats::CellLandblock block;
    // The terrain record of landblock id is keyed id << 16 | 0xFFFF. For example, 0xA3AE gives
    // 0xA3AEFFFF, and the info record uses 0xFFFE instead.
    block.id = std::uint32_t{id} << 16 | 0xFFFF;
    block.has_objects = 1;
    // The high byte of the id gives the landblock's x and the low byte its y.
    const int lx = id >> 8;
    const int ly = id & 0xFF;
    // The 81 vertices form a 9 × 9 grid, with i / 9 stepping x and i % 9 stepping y. Landblocks
    // are 8 apart, so x runs 0..8 for lx = 0 and 8..16 for lx = 1. Shared edge vertices therefore
    // get the same noise.
    for (unsigned i = 0; i < 81; ++i) {
      const double x = 8.0 * lx + i / 9;
      const double y = 8.0 * ly + i % 9;
      // relief weights two noise scales, one lattice cell per 23 vertices and per 7 vertices,
      // giving broad hills with finer detail.
      const float relief =
          0.65f * value_noise(seed, x, y, 23) + 0.35f * value_noise(seed + 1, x, y, 7);
      block.height[i] = static_cast<std::uint8_t>(std::min(255.0f, relief * 230.0f));
      // type is a third noise field times 13, truncated. A relief under 0.18 overrides it with the
      // last terrain type, water.
      std::uint32_t type = static_cast<std::uint32_t>(value_noise(seed + 2, x, y, 11) * 13.0f);
      if (relief < 0.18f) type = kTerrainTypes - 1;  // water in the hollows
      const std::uint32_t hash =
          lattice_hash(seed + 3, static_cast<std::int64_t>(x), static_cast<std::int64_t>(y));
      const std::uint32_t selector = hash % 6;
      const auto gx = static_cast<std::int64_t>(x);
      const auto gy = static_cast<std::int64_t>(y);
      // Roads follow every 37th global column at offset 5, every 29th row at offset 11, and every
      // 53rd diagonal. x and y are never negative here, so % acts as a modulo. For example, gx =
      // 42 gives 42 % 37 == 5, a road.
      const bool road = gx % 37 == 5 || gy % 29 == 11 || (gx + gy) % 53 == 0;
      const std::uint32_t road_bits = road ? 1 + hash % 3 : 0;
      // Bits 0–1 hold the road (0, or 1..3), bits from 2 hold the type (13 at most, so below bit
      // 7), bits 7–10 hold four hash bits, and bits 11–13 hold the selector 0..5. For example,
      // road 2, type 4, nibble 0 and selector 3 give 2 | 16 | 6144 = 6162.
      block.terrain[i] = static_cast<std::uint16_t>(road_bits | type << 2 | (hash >> 8 & 0xF) << 7 |
                                                    selector << 11);
    }
    return block;
  }

  // Up to three buildings with portals, a few static objects and sometimes a restriction table;
  // about one landblock in six has no record at all.
  std::optional<formats::LandblockInfo> info(std::uint16_t id, Random& random) const {
    // Every draw here comes from the landblock's own Random, so a change in this function alters
    // only the landblocks themselves.
    if (random.chance(0.16)) return std::nullopt;
    formats::LandblockInfo info;
    info.id = std::uint32_t{id} << 16 | 0xFFFE;
    const std::uint32_t buildings = random.chance(0.45) ? random.range(1, 3) : 0;
    // Four cells are counted per building.
    info.num_cells = buildings * 4;
    for (std::uint32_t b = 0; b < buildings; ++b) {
      formats::BuildInfo building;
      building.model_id =
          models
              .buildings[random.range(0, static_cast<std::uint32_t>(models.buildings.size()) - 1)];
      building.frame.origin = {random.real(16, 176), random.real(16, 176), random.real(0, 200)};
      building.frame.orientation = heading_quaternion(random.real(0, 6.28f));
      building.num_leaves = random.range(1, 6);
      const std::uint32_t portals = random.range(0, 3);
      for (std::uint32_t p = 0; p < portals; ++p) {
        formats::PortalInternal portal;
        portal.flags = static_cast<std::uint16_t>(random.range(0, 3));
        // Portal targets are drawn in 0x0100..0x0114, whatever num_cells is.
        portal.other_cell_id = static_cast<std::uint16_t>(0x0100 + random.range(0, 20));
        portal.other_portal_id = static_cast<std::uint16_t>(random.range(0, 4));
        const std::uint32_t stabs = random.range(0, 5);
        for (std::uint32_t s = 0; s < stabs; ++s) {
          portal.stab_list.push_back(static_cast<std::uint16_t>(random.range(0, 40)));
        }
        building.portals.push_back(portal);
      }
      info.buildings.push_back(building);
    }
    const std::uint32_t objects = random.range(0, 4);
    for (std::uint32_t o = 0; o < objects; ++o) {
      formats::Stab stab;
      // Static objects are always rocks.
      stab.id = models.rocks[random.range(0, static_cast<std::uint32_t>(models.rocks.size()) - 1)];
      stab.frame.origin = {random.real(0, 192), random.real(0, 192), random.real(0, 200)};
      stab.frame.orientation = heading_quaternion(random.real(0, 6.28f));
      info.objects.push_back(stab);
    }
    // Only records with a restriction table set pack_mask. The table's single entry is keyed id <<
    // 16 | 0x0100.
    if (random.chance(0.1)) {
      info.pack_mask = formats::LandblockInfo::kRestrictionTableBit;
      formats::RestrictionTable table;
      table.tables[std::uint32_t{id} << 16 | 0x0100] = random.range(1, 9);
      info.restriction_tables = table;
    }
    return info;
  }
};

}  // namespace

DemoWorld make_demo_world(const DemoWorldOptions& options) {
  Random random(options.seed);

  std::vector<write::ArchiveFile> portal_files;
  // Models, scenes and the region share one Random in this order. Scenes need the model ids, and
  // reordering these calls would change all three.
  const ModelIds models = add_models(random, portal_files);
  add_scenes(random, models, portal_files);
  // The region is stored with false instead of a drawn chance.
  portal_files.push_back({0x13000000, write::encode_region(make_region(random)), false});

  std::vector<write::ArchiveFile> cell_files;
  // The landblock seed is options.seed mixed with a fixed constant, so terrain noise does not
  // follow the portal content's Random stream.
  const LandblockMaker maker{options.seed ^ 0x7E44A1Full, models};
  const auto add_landblock = [&](std::uint16_t id) {
    // Each landblock's Random is seeded from its id alone, so it does not depend on which other
    // landblocks are made, or in what order.
    Random local(options.seed ^ (std::uint64_t{id} * 0x9E3779B97F4A7C15ull));
    const std::uint32_t key = std::uint32_t{id} << 16;
    cell_files.push_back(
        {key | 0xFFFF, write::encode_cell_landblock(maker.terrain(id)), local.chance(0.3)});
    // The info record draws from `local` after the terrain record's chance. Its own chance is
    // drawn only when a record is made.
    if (auto info = maker.info(id, local)) {
      cell_files.push_back({key | 0xFFFE, write::encode_landblock_info(*info), local.chance(0.3)});
    }
  };
  if (options.full_world) {
    // A 32-bit counter is needed here: a 16-bit one would wrap after 0xFFFF and the loop would
    // never end.
    for (std::uint32_t id = 0; id <= 0xFFFF; ++id) add_landblock(static_cast<std::uint16_t>(id));
  } else {
    // Otherwise 13 × 13 = 169 landblocks are made, with x in 0xA3..0xAF and y in 0xAE..0xBA.
    for (std::uint16_t x = 0xA3; x <= 0xAF; ++x) {
      for (std::uint16_t y = 0xAE; y <= 0xBA; ++y)
        add_landblock(static_cast<std::uint16_t>(x << 8 | y));
    }
  }

  DemoWorld world;
  // The entry counts are taken before the file lists are moved into write_archive.
  world.portal_entries = portal_files.size();
  world.cell_entries = cell_files.size();
  world.portal = write::write_archive(std::move(portal_files), 1024).bytes;
  world.cell = write::write_archive(std::move(cell_files), 256).bytes;
  return world;
}

}  // namespace ostrevane::demo_world
