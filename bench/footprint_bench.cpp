// The two halves of the bake's overlap test on their own: footprints of one model turned, scaled
// and moved (vertices per second), and the footprint index (queries per second, the index built
// in each iteration as the bake builds it per landblock). Ordinary shapes beside hostile ones:
// subnormal models, models with every vertex on the outline, footprints covering the landblock,
// and long strips filling one row of the index's grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "scenery/footprint.h"
#include "scenery/footprint_index.h"
#include "sequence.h"

namespace {

using ostrevane::bench::Sequence;
using ostrevane::geometry::Vector3;
using ostrevane::scenery::Footprint;
using ostrevane::scenery::FootprintIndex;
using ostrevane::scenery::FootprintMesh;

enum class Layout { kBox, kCircle };

struct MeshShape {
  const char* name;
  int vertices;
  Layout layout;
  float unit;  // coordinates are multiples of this: 1 for ordinary models, 1e-40 for subnormal
  float x;     // where the model stands
  float y;
};

std::vector<Vector3> make_mesh(const MeshShape& shape) {
  Sequence seq;
  std::vector<Vector3> mesh;
  for (int v = 0; v < shape.vertices; ++v) {
    Vector3 vertex{seq.uniform(-1.5f, 1.5f), seq.uniform(-1.5f, 1.5f), seq.uniform(0, 5)};
    if (shape.layout == Layout::kCircle) {
      const double angle = 2 * std::numbers::pi * v / shape.vertices;
      vertex.x = static_cast<float>(1.5 * std::cos(angle));
      vertex.y = static_cast<float>(1.5 * std::sin(angle));
    }
    vertex.x *= shape.unit;
    vertex.y *= shape.unit;
    mesh.push_back(vertex);
  }
  return mesh;
}

// One footprint per iteration, under a new heading and scale each time, as the bake asks.
void BM_TurnedFootprint(benchmark::State& state, MeshShape shape) {
  const FootprintMesh mesh(make_mesh(shape));
  Sequence seq;
  std::vector<float> cos_sin_scale;
  for (int i = 0; i < 256; ++i) {
    const float heading = seq.uniform(0, 6.2831853f);
    cos_sin_scale.insert(cos_sin_scale.end(),
                         {std::cos(heading), std::sin(heading), seq.uniform(0.5f, 2.0f)});
  }
  std::size_t next = 0;
  for (auto _ : state) {
    const Footprint footprint =
        ostrevane::scenery::turned_footprint(mesh, cos_sin_scale[next], cos_sin_scale[next + 1],
                                             cos_sin_scale[next + 2], shape.x, shape.y);
    benchmark::DoNotOptimize(footprint);
    next = next + 3 == cos_sin_scale.size() ? 0 : next + 3;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * shape.vertices);
}

const MeshShape kMeshShapes[] = {
    {"box_300", 300, Layout::kBox, 1.0f, 100.0f, 50.0f},
    {"box_5000", 5000, Layout::kBox, 1.0f, 100.0f, 50.0f},
    {"circle_5000", 5000, Layout::kCircle, 1.0f, 100.0f, 50.0f},
    {"subnormal_box_5000", 5000, Layout::kBox, 1e-40f, 100.0f, 50.0f},
    {"subnormal_box_5000_at_origin", 5000, Layout::kBox, 1e-40f, 0.0f, 0.0f},
    {"subnormal_circle_5000", 5000, Layout::kCircle, 1e-40f, 100.0f, 50.0f},
    {"subnormal_circle_5000_at_x0", 5000, Layout::kCircle, 1e-40f, 0.0f, 50.0f},
    {"subnormal_circle_5000_at_origin", 5000, Layout::kCircle, 1e-40f, 0.0f, 0.0f},
};

struct IndexShape {
  const char* name;
  enum Kind { kScattered, kCoverLandblock, kRowStrips } kind;
  int footprints;
};

// The footprints added and the queries asked. Scattered: small ones over the landblock, the
// queries alike. Cover: all of them span the landblock, so every query overlaps. Row strips:
// disjoint strips across the whole x range stacked inside one 4-unit row, queried with strips
// between them (the bake's rule: placed footprints never overlap).
struct IndexInput {
  std::vector<Footprint> added;
  std::vector<Footprint> queries;
};

IndexInput make_index_input(const IndexShape& shape) {
  Sequence seq;
  IndexInput input;
  const float step = 4.0f / static_cast<float>(2 * shape.footprints + 2);
  for (int i = 0; i < shape.footprints; ++i) {
    switch (shape.kind) {
      case IndexShape::kScattered: {
        const float x = seq.uniform(0, 190);
        const float y = seq.uniform(0, 190);
        input.added.push_back({x, y, x + seq.uniform(0.3f, 3), y + seq.uniform(0.3f, 3)});
        break;
      }
      case IndexShape::kCoverLandblock:
        input.added.push_back({seq.uniform(-20, 0), seq.uniform(-20, 0), seq.uniform(192, 212),
                               seq.uniform(192, 212)});
        break;
      case IndexShape::kRowStrips: {
        const float y = 100.0f + step * static_cast<float>(2 * i);
        input.added.push_back({-1e30f, y, 1e30f, y});
        break;
      }
    }
  }
  for (int q = 0; q < 256; ++q) {
    if (shape.kind == IndexShape::kRowStrips) {
      const float y = 100.0f + step * static_cast<float>(2 * (q % shape.footprints) + 1);
      input.queries.push_back({-1e30f, y, 1e30f, y});
    } else {
      const float x = seq.uniform(0, 190);
      const float y = seq.uniform(0, 190);
      input.queries.push_back({x, y, x + seq.uniform(0.3f, 3), y + seq.uniform(0.3f, 3)});
    }
  }
  return input;
}

// Building the index from its footprints, then every query once.
void BM_FootprintIndex(benchmark::State& state, IndexShape shape) {
  const IndexInput input = make_index_input(shape);
  std::size_t overlapping = 0;
  for (auto _ : state) {
    const FootprintIndex index(input.added);
    for (const Footprint& query : input.queries) overlapping += index.overlaps_any(query) ? 1u : 0u;
  }
  benchmark::DoNotOptimize(overlapping);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(input.queries.size()));
}

const IndexShape kIndexShapes[] = {
    {"scattered_2000", IndexShape::kScattered, 2000},
    {"cover_landblock_4096", IndexShape::kCoverLandblock, 4096},
    {"row_strips_2000", IndexShape::kRowStrips, 2000},
};

const bool kRegistered = [] {
  for (const MeshShape& shape : kMeshShapes) {
    benchmark::RegisterBenchmark((std::string("BM_TurnedFootprint/") + shape.name).c_str(),
                                 BM_TurnedFootprint, shape);
  }
  for (const IndexShape& shape : kIndexShapes) {
    benchmark::RegisterBenchmark((std::string("BM_FootprintIndex/") + shape.name).c_str(),
                                 BM_FootprintIndex, shape);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
