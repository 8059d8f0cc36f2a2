// Writes one of the hostile worlds the tools are measured on: archive pairs that are valid by
// the format but built to make a careless reader slow or greedy (many entries naming the same
// bytes, chains that loop, extreme but legal values). Each class takes a scale that multiplies
// its dominant count, so that doubling the scale doubles the input.
//
//   make-hostile-world CLASS SCALE DIRECTORY      (writes client_portal.dat, client_cell_1.dat)
//   make-hostile-world --list
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "area/area.h"
#include "formats/cell_landblock.h"
#include "formats/landblock_info.h"
#include "formats/region.h"
#include "formats/scene.h"
#include "write/archive_writer.h"
#include "write/gfx_obj_encoder.h"
#include "write/landblock_encoder.h"
#include "write/model_builders.h"
#include "write/region_encoder.h"
#include "write/scene_encoder.h"
#include "write/setup_model_encoder.h"

namespace {

using namespace ostrevane;

constexpr std::uint32_t kRegionId = 0x13000000;
constexpr std::uint32_t kSceneBase = 0x12000000;
constexpr std::uint32_t kGfxBase = 0x01000000;
constexpr std::uint32_t kSetupBase = 0x02000000;

struct World {
  std::vector<std::uint8_t> portal;
  std::vector<std::uint8_t> cell;
};

// A small random sequence, the same on every machine.
class Sequence {
 public:
  explicit Sequence(std::uint64_t seed) : state_(seed) {}
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  float uniform(float low, float high) {
    return low + (high - low) * static_cast<float>(next() & 0xFFFFFF) / 16777216.0f;
  }

 private:
  std::uint64_t state_;
};

// Terrain type 0 draws from one scene type with these scenes; type 1 has no scenery.
std::vector<std::uint8_t> region_bytes(std::vector<std::uint32_t> scene_ids) {
  formats::Region region;
  region.id = kRegionId;
  region.name = "Hostile";
  for (std::size_t i = 0; i < region.land_height_table.size(); ++i) {
    region.land_height_table[i] = static_cast<float>(i);
  }
  region.section_mask = formats::Region::kSceneBit;
  region.scene_desc = formats::SceneDesc{{formats::SceneType{0, std::move(scene_ids)}}};
  formats::TerrainType type;
  type.name = "Any";
  type.scene_type_indices = {0};
  formats::TerrainType bare;
  bare.name = "Bare";
  region.terrain_desc.terrain_types = {type, bare};
  return write::encode_region(region);
}

std::vector<std::uint8_t> scene_bytes(std::uint32_t id, std::vector<formats::ObjectDesc> objects) {
  formats::Scene scene;
  scene.id = id;
  scene.objects = std::move(objects);
  return write::encode_scene(scene);
}

formats::ObjectDesc object(std::uint32_t model, float x = 0, float y = 0) {
  formats::ObjectDesc o;
  o.object_id = model;
  o.frame.origin = {x, y, 0};
  o.frequency = 2.0f;
  o.min_scale = o.max_scale = 1.0f;
  return o;
}

std::vector<std::uint8_t> gfx_bytes(std::uint32_t id,
                                    const std::vector<geometry::Vector3>& points) {
  write::GfxObjBuilder builder(id);
  for (const geometry::Vector3& p : points) builder.add_vertex(p);
  return write::encode_gfx_obj(builder.build());
}

// The ring's landblocks with terrain of type 0 and varied heights, no roads; with `only_vertex`,
// every other vertex is of the bare type 1.
std::vector<write::ArchiveFile> ring_terrain(int only_vertex = -1) {
  std::vector<write::ArchiveFile> files;
  Sequence seq(7);
  for (const std::uint16_t id : area::landblock_ids(area::kRing)) {
    formats::CellLandblock block;
    block.id = std::uint32_t{id} << 16 | 0xFFFF;
    for (std::uint8_t& h : block.height) h = static_cast<std::uint8_t>(seq.next() % 40);
    for (int v = 0; v < 81; ++v) {
      if (only_vertex >= 0 && (v != only_vertex || id != 0xA9B4)) {
        block.terrain[static_cast<std::size_t>(v)] = 1 << 2;
      }
    }
    files.push_back({block.id, write::encode_cell_landblock(block)});
  }
  return files;
}

World with_ring(std::vector<write::ArchiveFile> portal) {
  return {write::write_archive(std::move(portal)).bytes,
          write::write_archive(ring_terrain()).bytes};
}

// A small bush: four vertices half a unit apart.
std::vector<geometry::Vector3> bush() {
  return {{-0.25f, -0.25f, 0}, {0.25f, -0.25f, 0}, {-0.25f, 0.25f, 0}, {0.25f, 0.25f, 0}};
}

// Many scene ids, all of whose entries name the bytes of one scene of `objects` objects.
World shared_scenes(int scale, int objects) {
  const int ids = 10000 * scale;
  std::vector<std::uint32_t> scene_ids;
  Sequence seq(1);
  std::vector<formats::ObjectDesc> list;
  for (int i = 0; i < objects; ++i) {
    formats::ObjectDesc o = object(kGfxBase);
    o.displace_x = o.displace_y = 12.0f;
    o.frequency = 0.25f;
    list.push_back(o);
  }
  std::vector<write::ArchiveFile> portal = {{kSceneBase, scene_bytes(kSceneBase, list)},
                                            {kGfxBase, gfx_bytes(kGfxBase, bush())}};
  for (int i = 0; i < ids; ++i) {
    const std::uint32_t id = kSceneBase + 1 + static_cast<std::uint32_t>(i);
    scene_ids.push_back(id);
    write::ArchiveFile shared;
    shared.id = id;
    shared.shares_bytes_of = kSceneBase;
    portal.push_back(std::move(shared));
  }
  portal.push_back({kRegionId, region_bytes(std::move(scene_ids))});
  return with_ring(std::move(portal));
}

// Setup models listing 1,000 part ids each, all parts naming one 1,000-vertex graphics object.
World shared_parts(int scale) {
  const int setups = 40 * scale;
  Sequence seq(2);
  std::vector<geometry::Vector3> points;
  for (int v = 0; v < 1000; ++v) points.push_back({seq.uniform(-1, 1), seq.uniform(-1, 1), 0});
  std::vector<write::ArchiveFile> portal = {{kGfxBase, gfx_bytes(kGfxBase, points)}};
  std::vector<std::uint32_t> parts;
  for (std::uint32_t p = 1; p <= 1000; ++p) {
    write::ArchiveFile shared;
    shared.id = kGfxBase + p;
    shared.shares_bytes_of = kGfxBase;
    portal.push_back(std::move(shared));
    parts.push_back(kGfxBase + p);
  }
  std::vector<formats::ObjectDesc> list;
  for (int s = 0; s < setups; ++s) {
    formats::SetupModel model;
    model.id = kSetupBase + static_cast<std::uint32_t>(s);
    model.parts = parts;
    portal.push_back({model.id, write::encode_setup_model(model)});
    formats::ObjectDesc o = object(model.id);
    o.displace_x = o.displace_y = 12.0f;
    o.frequency = 0.5f;
    list.push_back(o);
  }
  portal.push_back({kSceneBase, scene_bytes(kSceneBase, list)});
  portal.push_back({kRegionId, region_bytes({kSceneBase})});
  return with_ring(std::move(portal));
}

// One landblock info, shared by the whole ring, whose thousands of buildings each cover the
// whole landblock.
World covering_buildings(int scale) {
  const int buildings = 4096 * scale;
  formats::LandblockInfo info;
  for (int b = 0; b < buildings; ++b) {
    formats::BuildInfo building;
    building.model_id = kGfxBase + 1;
    building.frame.origin = {96, 96, 0};
    info.buildings.push_back(building);
  }
  std::vector<formats::ObjectDesc> list;
  for (int i = 0; i < 4; ++i) list.push_back(object(kGfxBase, 3.0f * static_cast<float>(i), 0));
  std::vector<write::ArchiveFile> portal = {
      {kGfxBase, gfx_bytes(kGfxBase, bush())},
      {kGfxBase + 1, gfx_bytes(kGfxBase + 1, {{-200, -200, 0}, {200, 200, 0}})},
      {kSceneBase, scene_bytes(kSceneBase, list)},
      {kRegionId, region_bytes({kSceneBase})}};
  std::vector<write::ArchiveFile> cell = ring_terrain();
  const std::uint32_t owner = 0x0000FFFE;  // outside the ring: only its bytes are used
  cell.push_back({owner, write::encode_landblock_info(info)});
  for (const std::uint16_t id : area::landblock_ids(area::kRing)) {
    write::ArchiveFile shared;
    shared.id = std::uint32_t{id} << 16 | 0xFFFE;
    shared.shares_bytes_of = owner;
    cell.push_back(std::move(shared));
  }
  return {write::write_archive(std::move(portal)).bytes,
          write::write_archive(std::move(cell)).bytes};
}

// Thousands of placements whose footprints span the whole x range and sit in one row of the
// footprint grid, at distinct heights so that none overlaps another: one vertex of landblock
// 0xA9B4 draws a scene of objects whose model is a line 20,000 units long.
World wide_row(int scale) {
  const int objects = 2000 * scale;
  std::vector<formats::ObjectDesc> list;
  for (int j = 0; j < objects; ++j) {
    const float offset = 3.0f * static_cast<float>(j) / static_cast<float>(objects);
    list.push_back(object(kGfxBase, offset, offset));
  }
  return {write::write_archive({{kGfxBase, gfx_bytes(kGfxBase, {{-1e4f, 0, 0}, {1e4f, 0, 0}})},
                                {kSceneBase, scene_bytes(kSceneBase, list)},
                                {kRegionId, region_bytes({kSceneBase})}})
              .bytes,
          write::write_archive(ring_terrain(4 * 9 + 4)).bytes};
}

// Every cell entry of the ring on one block of one payload byte that points at itself.
World looping_cell(int scale) {
  write::ArchiveImage image(5);
  const std::uint32_t loop = image.append_block(0, std::vector<std::uint8_t>{0});
  image.patch_u32(loop, loop);
  const std::uint32_t size = 60000u * static_cast<std::uint32_t>(scale);
  std::vector<dat::DatFileEntry> entries;
  for (const std::uint16_t id : area::landblock_ids(area::kRing)) {
    for (const std::uint32_t low : {0xFFFEu, 0xFFFFu}) {
      dat::DatFileEntry entry;
      entry.id = std::uint32_t{id} << 16 | low;
      entry.offset = loop;
      entry.size = size;
      entries.push_back(entry);
    }
  }
  image.header().root_offset = image.append_directory(entries);
  // Padding, so that the sizes fit in the file as the reader demands.
  while (image.next_offset() < size + 4096) image.append_block(0, std::vector<std::uint8_t>(4096));
  World world = with_ring({{kGfxBase, gfx_bytes(kGfxBase, bush())},
                           {kSceneBase, scene_bytes(kSceneBase, {object(kGfxBase)})},
                           {kRegionId, region_bytes({kSceneBase})}});
  world.cell = image.finish();
  return world;
}

// Thousands of scene ids, each entry starting somewhere on one loop of 40 one-byte blocks and
// asking for ~40 KB of it, every one a little different.
World looping_scenes(int scale) {
  const int ids = 1000 * scale;
  write::ArchiveImage image(5);
  constexpr std::uint32_t kLoop = 40;
  const std::uint32_t first = image.next_offset();
  for (std::uint32_t b = 0; b < kLoop; ++b) {
    const std::uint32_t next = b + 1 < kLoop ? first + (b + 1) * 5 : first;
    image.append_block(next, std::vector<std::uint8_t>{static_cast<std::uint8_t>(b)});
  }
  std::vector<std::uint32_t> scene_ids;
  std::vector<dat::DatFileEntry> entries;
  const dat::DatFileEntry model = image.append_file(kGfxBase, gfx_bytes(kGfxBase, bush()));
  entries.push_back(model);
  for (int i = 0; i < ids; ++i) {
    dat::DatFileEntry entry;
    entry.id = kSceneBase + static_cast<std::uint32_t>(i);
    entry.offset = first + 5 * (static_cast<std::uint32_t>(i) % kLoop);
    entry.size = 40000 + static_cast<std::uint32_t>(i);
    entries.push_back(entry);
    scene_ids.push_back(entry.id);
  }
  dat::DatFileEntry region = image.append_file(kRegionId, region_bytes(scene_ids));
  entries.push_back(region);
  image.header().root_offset = image.append_directory(entries);
  while (image.next_offset() < 40000u + static_cast<std::uint32_t>(ids) + 4096) {
    image.append_block(0, std::vector<std::uint8_t>(4096));
  }
  return {image.finish(), write::write_archive(ring_terrain()).bytes};
}

// Ten objects at every vertex, their model thousands of vertices with subnormal coordinates.
World subnormal_models(int scale) {
  const int vertices = 5000 * scale;
  Sequence seq(3);
  std::vector<geometry::Vector3> points;
  const float tiny = std::numeric_limits<float>::denorm_min();
  for (int v = 0; v < vertices; ++v) {
    points.push_back({tiny * static_cast<float>(seq.next() % 100000) * (seq.next() % 2 ? 1 : -1),
                      tiny * static_cast<float>(seq.next() % 100000) * (seq.next() % 2 ? 1 : -1),
                      0});
  }
  std::vector<formats::ObjectDesc> list;
  for (int i = 0; i < 10; ++i) {
    formats::ObjectDesc o = object(kGfxBase);
    o.displace_x = o.displace_y = 12.0f;
    o.max_rotation = 360.0f;
    o.min_scale = 0.5f;
    o.max_scale = 2.0f;
    list.push_back(o);
  }
  return with_ring({{kGfxBase, gfx_bytes(kGfxBase, points)},
                    {kSceneBase, scene_bytes(kSceneBase, list)},
                    {kRegionId, region_bytes({kSceneBase})}});
}

// Objects whose model has only NaN vertices: empty footprints overlap nothing, so each object is
// placed at every vertex of every landblock.
World placed_everywhere(int scale) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<formats::ObjectDesc> list(static_cast<std::size_t>(200 * scale), object(kGfxBase));
  return with_ring({{kGfxBase, gfx_bytes(kGfxBase, {{nan, nan, 0}})},
                    {kSceneBase, scene_bytes(kSceneBase, list)},
                    {kRegionId, region_bytes({kSceneBase})}});
}

struct Class {
  std::string_view name;
  std::function<World(int)> make;
};

const Class kClasses[] = {
    {"shared-scenes", [](int s) { return shared_scenes(s, 1320); }},
    {"shared-scenes-large", [](int s) { return shared_scenes(s, 5280); }},
    {"shared-parts", shared_parts},
    {"covering-buildings", covering_buildings},
    {"wide-row", wide_row},
    {"looping-cell", looping_cell},
    {"looping-scenes", looping_scenes},
    {"subnormal-models", subnormal_models},
    {"placed-everywhere", placed_everywhere},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--list") {
    for (const Class& c : kClasses)
      std::printf("%.*s\n", static_cast<int>(c.name.size()), c.name.data());
    return 0;
  }
  if (argc != 4) {
    std::fputs("usage: make-hostile-world CLASS SCALE DIRECTORY | --list\n", stderr);
    return 2;
  }
  const int scale = std::atoi(argv[2]);
  for (const Class& c : kClasses) {
    if (c.name != argv[1] || scale < 1) continue;
    const World world = c.make(scale);
    const std::filesystem::path dir = argv[3];
    std::filesystem::create_directories(dir);
    if (!write::save_file(dir / "client_portal.dat", world.portal) ||
        !write::save_file(dir / "client_cell_1.dat", world.cell)) {
      std::fprintf(stderr, "make-hostile-world: cannot write into %s\n", argv[3]);
      return 1;
    }
    std::printf("%zu\n", world.portal.size() + world.cell.size());
    return 0;
  }
  std::fprintf(stderr, "make-hostile-world: unknown class or scale: %s %s\n", argv[1], argv[2]);
  return 2;
}
