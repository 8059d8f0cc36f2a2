// Landblocks per second of the scenery bake on dense synthetic worlds: every vertex draws from
// scenes of a dozen objects, models have a few hundred vertices, and a few buildings stand in
// each landblock. Each iteration bakes one landblock of the 13 × 13 block around 0xA9B4.
//
// The hostile shapes are archives built to be slow: large models whose coordinates are all
// subnormal (arithmetic on them is many times slower than on normal values), such models with
// every vertex on the outline (points on a circle), objects standing exactly on their terrain
// vertex (landblock-local x = 0 along the first column), and thousands of buildings covering the
// whole landblock.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "scenery/bake_landblock.h"
#include "scenery/maths_library.h"
#include "sequence.h"

namespace {

using ostrevane::bench::Sequence;
using ostrevane::formats::CellLandblock;
using ostrevane::formats::ObjectDesc;
using ostrevane::formats::Region;
using ostrevane::geometry::Vector3;
using ostrevane::scenery::bake_landblock_impl;
using ostrevane::scenery::Footprint;
using ostrevane::scenery::FootprintMesh;
using ostrevane::scenery::Placement;

// How the models' vertices lie.
enum class Meshes {
  kBox,              // uniform in a square of 0.6 to 3 units
  kSubnormalBox,     // the same square scaled down to subnormal coordinates
  kSubnormalCircle,  // evenly spaced on a circle of subnormal radius
};

struct WorldShape {
  const char* name;
  int scenes;
  int objects_per_scene;
  int mesh_vertices;
  int buildings;
  float max_frequency;  // frequencies are drawn from [max_frequency / 2, max_frequency)
  bool use_slope_and_bilinear;
  Meshes meshes = Meshes::kBox;
  bool on_vertices = false;                // objects without offset: each stands on its vertex
  bool buildings_cover_landblock = false;  // every building spans the whole landblock
};

// Subnormal coordinates: a box of a few units scaled by this stays below the least normal f32.
constexpr float kSubnormalScale = 1e-40f;

struct World {
  Region region;
  CellLandblock landblock;
  std::unordered_map<std::uint32_t, std::vector<ObjectDesc>> scenes;
  std::unordered_map<std::uint32_t, FootprintMesh> meshes;
  std::vector<Footprint> buildings;
  std::vector<std::uint32_t> keys;
};

World make_world(const WorldShape& shape) {
  Sequence seq;
  World world;
  for (std::size_t b = 0; b < 256; ++b) {
    world.region.land_height_table[b] = 2.0f * static_cast<float>(b);
  }

  // four terrain types, each drawing from two scene types of several scenes
  constexpr int kModels = 16;
  world.region.scene_desc.emplace();
  for (int t = 0; t < 8; ++t) {
    ostrevane::formats::SceneType type;
    for (int s = 0; s < 3; ++s)
      type.scene_ids.push_back(0x12000000u +
                               static_cast<std::uint32_t>((t * 3 + s) % shape.scenes));
    world.region.scene_desc->scene_types.push_back(type);
  }
  for (int t = 0; t < 4; ++t) {
    world.region.terrain_desc.terrain_types.push_back(
        {"terrain", 0, {static_cast<std::uint32_t>(2 * t), static_cast<std::uint32_t>(2 * t + 1)}});
  }
  for (int s = 0; s < shape.scenes; ++s) {
    std::vector<ObjectDesc>& objects = world.scenes[0x12000000u + static_cast<std::uint32_t>(s)];
    for (int j = 0; j < shape.objects_per_scene; ++j) {
      ObjectDesc o;
      o.object_id = 0x01000000u + seq.next() % kModels;
      o.frame.origin = {seq.uniform(-12, 12), seq.uniform(-12, 12), 0};
      o.frequency = seq.uniform(shape.max_frequency / 2, shape.max_frequency);
      o.displace_x = seq.uniform(0, 12);
      o.displace_y = seq.uniform(0, 12);
      if (shape.on_vertices) {
        o.frame.origin = {0, 0, 0};
        o.displace_x = 0;
        o.displace_y = 0;
      }
      o.min_scale = seq.uniform(0.5f, 1.0f);
      o.max_scale = o.min_scale + seq.uniform(0, 1);
      o.max_rotation = 360;
      o.min_slope = 0;
      o.max_slope = 1.2f;
      objects.push_back(o);
    }
  }
  // small models: scenery is a few units across, so overlaps are common but not universal
  for (int m = 0; m < kModels; ++m) {
    std::vector<Vector3> mesh;
    const float radius = seq.uniform(0.3f, 1.5f);
    for (int v = 0; v < shape.mesh_vertices; ++v) {
      Vector3 vertex{seq.uniform(-radius, radius), seq.uniform(-radius, radius), seq.uniform(0, 5)};
      if (shape.meshes == Meshes::kSubnormalCircle) {
        const double angle = 2 * std::numbers::pi * v / shape.mesh_vertices;
        vertex.x = static_cast<float>(radius * std::cos(angle));
        vertex.y = static_cast<float>(radius * std::sin(angle));
      }
      if (shape.meshes != Meshes::kBox) {
        vertex.x *= kSubnormalScale;
        vertex.y *= kSubnormalScale;
      }
      mesh.push_back(vertex);
    }
    world.meshes[0x01000000u + static_cast<std::uint32_t>(m)] = FootprintMesh(std::move(mesh));
  }
  for (int b = 0; b < shape.buildings; ++b) {
    const float x = seq.uniform(10, 170);
    const float y = seq.uniform(10, 170);
    world.buildings.push_back({x, y, x + seq.uniform(5, 15), y + seq.uniform(5, 15)});
    if (shape.buildings_cover_landblock) world.buildings.back() = {-x, -y, 192 + x, 192 + y};
  }
  // terrain type in bits 2-6, scene selector in bits 11-15, a road now and then
  for (std::size_t i = 0; i < world.landblock.terrain.size(); ++i) {
    const std::uint32_t road = seq.next() % 10 == 0 ? 1 : 0;
    world.landblock.terrain[i] =
        static_cast<std::uint16_t>(road | (seq.next() % 4) << 2 | (seq.next() % 2) << 11);
    world.landblock.height[i] = static_cast<std::uint8_t>(40 + seq.next() % 20);
  }
  for (std::uint32_t x = 0xA3; x <= 0xAF; ++x) {
    for (std::uint32_t y = 0xAE; y <= 0xBA; ++y) world.keys.push_back((x << 24) | (y << 16));
  }
  return world;
}

void BM_BakeLandblock(benchmark::State& state, WorldShape shape,
                      const ostrevane::scenery::MathsLibrary* maths) {
  const World world = make_world(shape);
  const auto scene_lookup = [&](std::uint32_t id) -> const std::vector<ObjectDesc>* {
    const auto it = world.scenes.find(id);
    return it == world.scenes.end() ? nullptr : &it->second;
  };
  const auto mesh_lookup = [&](std::uint32_t id) -> const FootprintMesh* {
    const auto it = world.meshes.find(id);
    return it == world.meshes.end() ? nullptr : &it->second;
  };
  std::size_t next = 0;
  std::size_t placements = 0;
  for (auto _ : state) {
    const std::vector<Placement> baked =
        bake_landblock_impl(world.region, world.landblock, world.keys[next], scene_lookup,
                            mesh_lookup, world.buildings, shape.use_slope_and_bilinear, *maths);
    placements += baked.size();
    benchmark::DoNotOptimize(baked.data());
    next = next + 1 == world.keys.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["placements/LB"] =
      benchmark::Counter(static_cast<double>(placements) / static_cast<double>(state.iterations()));
}

const WorldShape kShapes[] = {
    // about as many placements per landblock as a plausible world
    {"typical", 12, 12, 300, 4, 0.2f, false},
    {"dense", 12, 12, 300, 4, 1.0f, false},
    {"dense_slope", 12, 12, 300, 4, 1.0f, true},
    {"dense_large_meshes", 12, 12, 1000, 4, 1.0f, false},
    {"dense_many_objects", 12, 30, 300, 4, 1.0f, false},
    // hostile: 10 objects of 5,000-vertex models at every vertex, buildings over everything
    {"hostile_subnormal_mesh", 1, 10, 5000, 4, 2.0f, false, Meshes::kSubnormalBox},
    {"hostile_subnormal_circle", 1, 10, 5000, 4, 2.0f, false, Meshes::kSubnormalCircle},
    {"hostile_subnormal_circle_on_vertices", 1, 10, 5000, 4, 2.0f, false, Meshes::kSubnormalCircle,
     true},
    {"hostile_landblock_buildings", 12, 12, 300, 4096, 0.2f, false, Meshes::kBox, false, true},
};

const bool kRegistered = [] {
  for (const WorldShape& shape : kShapes) {
    benchmark::RegisterBenchmark((std::string("BM_BakeLandblock/") + shape.name).c_str(),
                                 BM_BakeLandblock, shape, &ostrevane::scenery::system_maths());
  }
  // The same bakes with the portable maths, for the plausible shapes.
  for (const WorldShape& shape : kShapes) {
    if (std::string_view(shape.name).starts_with("hostile")) continue;
    benchmark::RegisterBenchmark(
        (std::string("BM_BakeLandblock/") + shape.name + "/portable_maths").c_str(),
        BM_BakeLandblock, shape, &ostrevane::scenery::portable_maths());
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
