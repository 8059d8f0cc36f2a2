/*
 * Generates the demo world's model files. Procedural meshes are built with GfxObjBuilder:
 * ellipsoids for tree crowns, bushes and rocks, open cylinders for trunks, and grid-faced boxes
 * for buildings. Setup models then combine these into trees and two-part houses. add_models draws
 * every size, count and flag from the shared Random in a fixed sequence, encodes each model,
 * appends it to `files`, and returns the ids by kind for the scene and landblock code. Setups
 * refer to graphics objects by fixed id ranges, so the loop bounds and id offsets here must stay
 * in step with one another.
 */
#include "demo_world/internal/demo_models.h"

#include <cmath>
#include <numbers>

#include "portable_maths/sincosf.h"
#include "write/gfx_obj_encoder.h"
#include "write/model_builders.h"
#include "write/setup_model_encoder.h"

namespace ostrevane::demo_world {

namespace {

using geometry::Vector3;

// An ellipsoid of `rings` × `segments` vertices plus the two poles, lifted by `base`, with
// triangles between neighbouring rings. `jitter` roughens the surface (rocks).
formats::GfxObj ellipsoid(std::uint32_t id, Random& random, float rx, float ry, float rz,
                          float base, std::size_t rings, std::size_t segments, float jitter) {
  write::GfxObjBuilder builder(id);
  // The surface id carries the low byte of the model id on a base that differs per shape, so
  // crowns, bushes and rocks all get distinct surface ids.
  builder.set_surfaces({0x08000000u + (id & 0xFF)});
  const std::uint16_t bottom = builder.add_vertex({0, 0, base}, {0, 0, -1});
  std::vector<std::vector<std::uint16_t>> ring_ids;
  // Rings run from r = 1 to rings, so phi stays strictly between 0 and pi and the poles are added
  // separately. For example, rings = 4 gives phi from pi/5 to 4pi/5. rings and segments must be at
  // least 1, since front() and back() of an empty ring list are undefined.
  for (std::size_t r = 1; r <= rings; ++r) {
    const float phi =
        std::numbers::pi_v<float> * static_cast<float>(r) / static_cast<float>(rings + 1);
    std::vector<std::uint16_t> ids;
    for (std::size_t s = 0; s < segments; ++s) {
      const float theta =
          2 * std::numbers::pi_v<float> * static_cast<float>(s) / static_cast<float>(segments);
      // Each vertex draws from random only when jitter is positive. A zero jitter would shift
      // every later draw of add_models and change all the models after it.
      const float k = 1.0f + (jitter > 0 ? random.real(-jitter, jitter) : 0.0f);
      const Vector3 normal{portable_maths::sinf(phi) * portable_maths::cosf(theta),
                           portable_maths::sinf(phi) * portable_maths::sinf(theta),
                           -portable_maths::cosf(phi)};
      // The normal's z is -cos(phi), so the first ring is near the bottom. The vertex z runs from
      // base at the bottom pole to base + 2 * rz at the top, so the shape rests on `base` instead
      // of being centred on it.
      ids.push_back(builder.add_vertex(
          {rx * k * normal.x, ry * k * normal.y, base + rz * (1.0f + k * normal.z)}, normal));
    }
    ring_ids.push_back(std::move(ids));
  }
  const std::uint16_t top = builder.add_vertex({0, 0, base + 2 * rz}, {0, 0, 1});
  for (std::size_t s = 0; s < segments; ++s) {
    // t wraps the last segment back to vertex 0, which closes each ring.
    const std::size_t t = (s + 1) % segments;
    builder.add_polygon({bottom, ring_ids.front()[t], ring_ids.front()[s]});
    builder.add_polygon({top, ring_ids.back()[s], ring_ids.back()[t]});
    // Each pair of neighbouring rings is joined by two triangles per segment. With rings = 1 this
    // loop adds nothing and only the two fans remain.
    for (std::size_t r = 0; r + 1 < ring_ids.size(); ++r) {
      builder.add_polygon({ring_ids[r][s], ring_ids[r][t], ring_ids[r + 1][s]});
      builder.add_polygon({ring_ids[r][t], ring_ids[r + 1][t], ring_ids[r + 1][s]});
    }
  }
  return builder.build();
}

// An open cylinder (a trunk) of `segments` sides and `levels` rings of vertices.
formats::GfxObj cylinder(std::uint32_t id, float radius, float height, std::size_t segments,
                         std::size_t levels) {
  write::GfxObjBuilder builder(id);
  builder.set_surfaces({0x08000100u + (id & 0xFF)});
  std::vector<std::vector<std::uint16_t>> levels_ids;
  for (std::size_t l = 0; l < levels; ++l) {
    std::vector<std::uint16_t> ids;
    // levels must be at least 2, since 1 would divide by zero here. The callers pass 3, which
    // gives z = 0, height / 2 and height.
    const float z = height * static_cast<float>(l) / static_cast<float>(levels - 1);
    // The taper divides by levels, not levels - 1, so the top ring is not the narrowest possible.
    // For example, levels = 3 gives 1, 0.9 and 0.8 of radius.
    const float r = radius * (1.0f - 0.3f * static_cast<float>(l) / static_cast<float>(levels));
    for (std::size_t s = 0; s < segments; ++s) {
      const float theta =
          2 * std::numbers::pi_v<float> * static_cast<float>(s) / static_cast<float>(segments);
      ids.push_back(
          builder.add_vertex({r * portable_maths::cosf(theta), r * portable_maths::sinf(theta), z},
                             {portable_maths::cosf(theta), portable_maths::sinf(theta), 0}));
    }
    levels_ids.push_back(std::move(ids));
  }
  // Quads join each level to the next. There are no end caps, so the trunk is open at both ends.
  for (std::size_t l = 0; l + 1 < levels_ids.size(); ++l) {
    for (std::size_t s = 0; s < segments; ++s) {
      const std::size_t t = (s + 1) % segments;
      builder.add_polygon(
          {levels_ids[l][s], levels_ids[l][t], levels_ids[l + 1][t], levels_ids[l + 1][s]});
    }
  }
  return builder.build();
}

// A box of `width` × `depth` × `height` centred on its origin at ground level, each side a grid
// of `grid` × `grid` quads (walls and a roof; buildings).
formats::GfxObj box(std::uint32_t id, float width, float depth, float height, std::size_t grid) {
  write::GfxObjBuilder builder(id);
  builder.set_surfaces({0x08000200u + (id & 0xFF), 0x08000300u});
  // face builds one side as a (grid + 1) × (grid + 1) lattice at origin + a*u + b*v, with a and b
  // in [0, 1]. Vertices are not shared between sides. For example, grid = 2 gives 9 vertices and 4
  // quads per side.
  const auto face = [&](Vector3 origin, Vector3 u, Vector3 v, Vector3 normal) {
    std::vector<std::vector<std::uint16_t>> ids(grid + 1);
    for (std::size_t i = 0; i <= grid; ++i) {
      for (std::size_t j = 0; j <= grid; ++j) {
        const float a = static_cast<float>(i) / static_cast<float>(grid);
        const float b = static_cast<float>(j) / static_cast<float>(grid);
        ids[i].push_back(
            builder.add_vertex({origin.x + a * u.x + b * v.x, origin.y + a * u.y + b * v.y,
                                origin.z + a * u.z + b * v.z},
                               normal));
      }
    }
    for (std::size_t i = 0; i < grid; ++i) {
      for (std::size_t j = 0; j < grid; ++j) {
        builder.add_polygon({ids[i][j], ids[i + 1][j], ids[i + 1][j + 1], ids[i][j + 1]}, 1);
      }
    }
  };
  const float w = width / 2;
  const float d = depth / 2;
  // Four walls, each starting from a different corner, and a roof at `height`. There is no floor.
  face({-w, -d, 0}, {width, 0, 0}, {0, 0, height}, {0, -1, 0});
  face({w, d, 0}, {-width, 0, 0}, {0, 0, height}, {0, 1, 0});
  face({w, -d, 0}, {0, depth, 0}, {0, 0, height}, {1, 0, 0});
  face({-w, d, 0}, {0, -depth, 0}, {0, 0, height}, {-1, 0, 0});
  face({-w, -d, height}, {width, 0, 0}, {0, depth, 0}, {0, 0, 1});
  return builder.build();
}

}  // namespace

// The draws are made one statement at a time, in a fixed order: the order in which a call's
// arguments are evaluated differs between compilers and processors.
ModelIds add_models(Random& random, std::vector<write::ArchiveFile>& files) {
  ModelIds ids;
  // Every graphics object passes through here, and its flag is drawn only after the model itself
  // has been built.
  const auto add_gfx = [&](const formats::GfxObj& gfx) {
    files.push_back({gfx.id, write::encode_gfx_obj(gfx), random.chance(0.4)});
  };
  // Trunks 0x01000001.. and crowns 0x01000011.., combined into trees 0x02000001..
  for (std::uint32_t i = 0; i < 6; ++i) {
    const float height = random.real(3, 8);
    const float radius = random.real(0.25f, 0.6f);
    add_gfx(cylinder(0x01000001 + i, radius, height, 8, 3));
    const std::size_t segments = random.range(8, 16);
    const std::size_t rings = random.range(4, 9);
    // rz, ry and rx are drawn in that order, the reverse of ellipsoid's parameter order. Swapping
    // them would change the world for every seed.
    const float rz = random.real(1.5f, 3.5f);
    const float ry = random.real(1.5f, 4);
    const float rx = random.real(1.5f, 4);
    add_gfx(ellipsoid(0x01000011 + i, random, rx, ry, rz, 0.0f, rings, segments, 0.08f));
  }
  for (std::uint32_t i = 0; i < 8; ++i) {
    const std::uint32_t id = 0x02000001 + i;
    write::SetupModelBuilder tree(id);
    // Eight trees share six trunks, so trees 7 and 8 reuse trunks 0x01000001 and 0x01000002.
    tree.add_part(0x01000001 + i % 6);
    const std::uint32_t crowns = random.range(1, 3);
    for (std::uint32_t c = 0; c < crowns; ++c) {
      formats::Frame frame;
      // A braced list evaluates left to right, so the three coordinates are drawn in a fixed
      // order. Crowns sit 3 to 7 units up, and (i + c) % 6 gives a tree's crowns consecutive,
      // distinct ids.
      frame.origin = {random.real(-1, 1), random.real(-1, 1), random.real(3, 7)};
      tree.add_part(0x01000011 + (i + c) % 6, frame,
                    {random.real(0.7f, 1.2f), random.real(0.7f, 1.2f), 1.0f});
    }
    files.push_back({id, write::encode_setup_model(tree.build()), random.chance(0.3)});
    ids.trees.push_back(id);
  }
  for (std::uint32_t i = 0; i < 10; ++i) {
    const std::uint32_t id = 0x01000020 + i;
    const float r = random.real(0.6f, 2.0f);
    const std::size_t segments = random.range(6, 12);
    const std::size_t rings = random.range(3, 6);
    const float ry = r * random.real(0.7f, 1.3f);
    add_gfx(ellipsoid(id, random, r, ry, r * 0.6f, 0.0f, rings, segments, 0.15f));
    ids.bushes.push_back(id);
  }
  for (std::uint32_t i = 0; i < 10; ++i) {
    const std::uint32_t id = 0x01000040 + i;
    const float r = random.real(0.5f, 3.0f);
    const std::size_t segments = random.range(6, 24);
    const std::size_t rings = random.range(3, 10);
    const float ry = r * random.real(0.5f, 1.5f);
    // Rocks are lowered by 0.3 through base so they sink partly into the ground. They are also
    // flatter (rz = r / 2) and rougher (jitter 0.3) than bushes.
    add_gfx(ellipsoid(id, random, r, ry, r * 0.5f, -0.3f, rings, segments, 0.3f));
    ids.rocks.push_back(id);
  }
  for (std::uint32_t i = 0; i < 6; ++i) {
    const std::uint32_t id = 0x01000080 + i;
    // The boxes take ids 0x01000080..0x01000085, and the houses below depend on there being
    // exactly six.
    const std::size_t grid = random.range(2, 5);
    const float height = random.real(4, 9);
    const float depth = random.real(6, 14);
    const float width = random.real(6, 18);
    add_gfx(box(id, width, depth, height, grid));
    ids.buildings.push_back(id);
  }
  // Houses of several parts: two boxes side by side.
  for (std::uint32_t i = 0; i < 3; ++i) {
    const std::uint32_t id = 0x02000080 + i;
    write::SetupModelBuilder house(id);
    // House i joins box i with box i + 3 as a wing, offset 6 to 10 along x, so the six boxes are
    // used in pairs.
    house.add_part(0x01000080 + i);
    formats::Frame wing;
    wing.origin = {random.real(6, 10), random.real(-3, 3), 0};
    house.add_part(0x01000083 + i, wing);
    // Houses pass false instead of drawing a chance, so they take one draw fewer than the other
    // models.
    files.push_back({id, write::encode_setup_model(house.build()), false});
    ids.buildings.push_back(id);
  }
  // ids.buildings ends up holding the six boxes followed by the three houses.
  return ids;
}

}  // namespace ostrevane::demo_world
