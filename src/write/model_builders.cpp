/*
 * Builds model records whose stored counts are set from their lists. It provides single vertices,
 * polygons, hooks and BSP nodes, plus two builders that collect parts and assemble a record in
 * build(). GfxObjBuilder keeps vertices and polygons in vectors whose indices are their ids. Its
 * build() turns these into keyed maps, derives one bounding sphere, and splits the polygons into
 * at most two leaves under one splitting plane. SetupModelBuilder keeps three parallel vectors
 * with one entry per add_part, so part i's id, frame and scale share index i. Both build() calls
 * are const, so a builder can build repeatedly.
 */
#include "write/model_builders.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace ostrevane::write {

namespace {

// An axis-aligned box that starts inverted, with min at the largest float and max at the lowest,
// so the first add sets both corners to that point.
struct Bounds {
  geometry::Vector3 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::max()};
  geometry::Vector3 max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                        std::numeric_limits<float>::lowest()};

  void add(const geometry::Vector3& p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
  // The box midpoint: min (0,0,0) and max (4,2,0) give (2,1,0).
  geometry::Vector3 center() const {
    return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f};
  }
};

}  // namespace

// The centre is the box midpoint and the radius is the distance to the farthest point, so the
// sphere encloses every point but need not be the smallest one: (0,0,0) and (4,2,0) give centre
// (2,1,0) and radius sqrt(5).
geometry::Sphere bounding_sphere(std::span<const geometry::Vector3> points) {
  if (points.empty()) return {};
  Bounds bounds;
  for (const geometry::Vector3& p : points) bounds.add(p);
  const geometry::Vector3 center = bounds.center();
  // Starts at zero, so a single point gives radius 0.
  float radius_squared = 0.0f;
  for (const geometry::Vector3& p : points) {
    const float dx = p.x - center.x;
    const float dy = p.y - center.y;
    const float dz = p.z - center.z;
    radius_squared = std::max(radius_squared, dx * dx + dy * dy + dz * dz);
  }
  return {center, std::sqrt(radius_squared)};
}

formats::SWVertex make_vertex(const geometry::Vector3& origin, const geometry::Vector3& normal,
                              std::vector<formats::Vec2Duv> uvs) {
  // num_uvs is a u16, so at most 65535 uvs.
  assert(uvs.size() <= std::numeric_limits<std::uint16_t>::max());
  formats::SWVertex vertex;
  vertex.num_uvs = static_cast<std::uint16_t>(uvs.size());
  vertex.origin = origin;
  vertex.normal = normal;
  vertex.uvs = std::move(uvs);
  return vertex;
}

formats::Polygon make_polygon(std::vector<std::uint16_t> vertex_ids, std::int16_t surface) {
  assert(vertex_ids.size() <= std::numeric_limits<std::uint8_t>::max());
  formats::Polygon polygon;
  polygon.num_vertices = static_cast<std::uint8_t>(vertex_ids.size());
  polygon.pos_surface = surface;
  polygon.neg_surface = surface;
  polygon.vertex_ids = std::move(vertex_ids);
  // One zero uv index per vertex, so the list's length equals num_vertices as the polygon encoder
  // asserts.
  polygon.pos_uv_indices.assign(polygon.num_vertices, 0);
  return polygon;
}

formats::AnimationHook make_hook(std::uint32_t hook_type, std::uint32_t param,
                                 std::vector<std::uint8_t> body) {
  formats::AnimationHook hook{hook_type, param, std::move(body)};
  // Pads to the next multiple of 4: a 5-byte body gains (4 - 1) % 4 = 3 zeros to reach 8, while a
  // 4-byte body gains (4 - 0) % 4 = 0.
  hook.payload.resize(hook.payload.size() + (4 - hook.payload.size() % 4) % 4, 0);
  return hook;
}

formats::BspNode bsp_leaf(std::uint32_t leaf_index) {
  formats::BspLeaf leaf;
  leaf.leaf_index = leaf_index;
  return leaf;
}

formats::BspNode bsp_physics_leaf(std::uint32_t leaf_index, const geometry::Sphere& sphere,
                                  std::vector<std::uint16_t> poly_ids, std::uint32_t leaf_word) {
  return formats::BspLeaf{.leaf_index = leaf_index,
                          .leaf_word = leaf_word,
                          .bounding_sphere = sphere,
                          .poly_ids = std::move(poly_ids)};
}

formats::BspNode bsp_internal(const geometry::Plane& plane, std::optional<formats::BspNode> pos,
                              std::optional<formats::BspNode> neg,
                              std::optional<geometry::Sphere> sphere,
                              std::vector<std::uint16_t> poly_ids) {
  formats::InternalNode internal;
  // The tag follows which children were given, so a node missing one side still gets a type that
  // matches its children.
  internal.node_type = formats::bsp_tag_for({.pos = pos.has_value(), .neg = neg.has_value()});
  internal.splitting_plane = plane;
  if (pos) internal.pos_child = std::make_unique<formats::BspNode>(std::move(*pos));
  if (neg) internal.neg_child = std::make_unique<formats::BspNode>(std::move(*neg));
  internal.bounding_sphere = sphere;
  internal.poly_ids = std::move(poly_ids);
  return internal;
}

formats::BspNode bsp_portal(const geometry::Plane& plane, formats::BspNode pos,
                            formats::BspNode neg, std::optional<geometry::Sphere> sphere,
                            std::vector<std::uint16_t> poly_ids,
                            std::vector<formats::PortalPoly> portals) {
  formats::BspPortal portal;
  portal.splitting_plane = plane;
  // Unlike bsp_internal, a portal node always takes both children.
  portal.pos_child = std::make_unique<formats::BspNode>(std::move(pos));
  portal.neg_child = std::make_unique<formats::BspNode>(std::move(neg));
  portal.bounding_sphere = sphere;
  portal.poly_ids = std::move(poly_ids);
  portal.portals = std::move(portals);
  return portal;
}

std::uint16_t GfxObjBuilder::add_vertex(const geometry::Vector3& origin,
                                        const geometry::Vector3& normal) {
  // Checked before the push, so ids reach at most 65535; one more add fails the assertion.
  assert(vertices_.size() <= std::numeric_limits<std::uint16_t>::max());
  vertices_.push_back(make_vertex(origin, normal));
  return static_cast<std::uint16_t>(vertices_.size() - 1);
}

std::uint16_t GfxObjBuilder::add_polygon(std::vector<std::uint16_t> vertex_ids,
                                         std::int16_t surface) {
  assert(polygons_.size() <= std::numeric_limits<std::uint16_t>::max());
  polygons_.push_back(make_polygon(std::move(vertex_ids), surface));
  return static_cast<std::uint16_t>(polygons_.size() - 1);
}

GfxObjBuilder& GfxObjBuilder::set_surfaces(std::vector<std::uint32_t> surfaces) {
  surfaces_ = std::move(surfaces);
  return *this;
}

GfxObjBuilder& GfxObjBuilder::set_degrade_id(std::uint32_t degrade_id) {
  degrade_id_ = degrade_id;
  return *this;
}

formats::GfxObj GfxObjBuilder::build() const {
  formats::GfxObj object;
  object.id = id_;
  object.surfaces = surfaces_;
  // Always the vertex-carrying type, so the encoder writes every vertex after the count.
  object.vertex_array.vertex_type = formats::kVertexTypeWithVertices;
  std::vector<geometry::Vector3> positions;
  for (std::size_t i = 0; i < vertices_.size(); ++i) {
    object.vertex_array.vertices.emplace(static_cast<std::uint16_t>(i), vertices_[i]);
    positions.push_back(vertices_[i].origin);
  }
  // One sphere over all vertex positions supplies the sort centre, the plane offset and both
  // roots' spheres; with no vertices it is the zero sphere.
  const geometry::Sphere all = bounding_sphere(positions);
  object.sort_center = all.center;
  if (degrade_id_) {
    object.flags |= formats::kGfxHasDegradeId;
    object.degrade_id = degrade_id_;
  }
  // Without polygons neither tree section is flagged, so no trees or polygon maps are built.
  if (polygons_.empty()) return object;

  // Split the polygons by the plane x = centre: a polygon goes to the side of its vertices' mean.
  object.flags |= formats::kGfxHasPhysics | formats::kGfxHasDrawing;
  // Normal (1,0,0) with d = -centre.x puts points with x equal to the centre on the plane; a
  // centre x of 2 gives d = -2.
  const geometry::Plane plane{{1, 0, 0}, -all.center.x};
  std::vector<std::uint16_t> ids[2];  // positive side, negative side
  std::vector<geometry::Vector3> points[2];
  std::vector<std::uint16_t> all_ids;
  for (std::size_t i = 0; i < polygons_.size(); ++i) {
    const auto id = static_cast<std::uint16_t>(i);
    object.physics_polygons.emplace(id, polygons_[i]);
    object.drawing_polygons.emplace(id, polygons_[i]);
    all_ids.push_back(id);
    float sum_x = 0.0f;
    for (std::uint16_t v : polygons_[i].vertex_ids) {
      // Ids past the vertex list add nothing to the sum but still count in the divisor below.
      if (v < vertices_.size()) sum_x += vertices_[v].origin.x;
    }
    // At least 1, so a polygon with no vertex ids has mean 0 and is compared like any other.
    const std::size_t count = std::max<std::size_t>(polygons_[i].vertex_ids.size(), 1);
    // Ties go to side 0, the positive side: with centre x 2, vertices at x 1 and 4 give mean 2.5,
    // so side 0.
    const int side = sum_x / static_cast<float>(count) >= all.center.x ? 0 : 1;
    ids[side].push_back(id);
    for (std::uint16_t v : polygons_[i].vertex_ids) {
      if (v < vertices_.size()) points[side].push_back(vertices_[v].origin);
    }
  }

  std::optional<formats::BspNode> physics[2];
  std::optional<formats::BspNode> drawing[2];
  for (std::uint32_t side = 0; side < 2; ++side) {
    // A side without polygons gets no child, so bsp_internal's tag marks that side absent; each
    // leaf's index is its side number, 0 or 1.
    if (ids[side].empty()) continue;
    physics[side] = bsp_physics_leaf(side, bounding_sphere(points[side]), ids[side]);
    drawing[side] = bsp_leaf(side);
  }
  // The physics root lists no polygons because its leaves carry them; the drawing root lists every
  // polygon and its leaves hold only an index.
  object.physics_bsp = bsp_internal(plane, std::move(physics[0]), std::move(physics[1]), all);
  object.drawing_bsp =
      bsp_internal(plane, std::move(drawing[0]), std::move(drawing[1]), all, std::move(all_ids));
  return object;
}

SetupModelBuilder& SetupModelBuilder::add_part(std::uint32_t gfx_obj_id,
                                               const formats::Frame& frame,
                                               const geometry::Vector3& scale) {
  // The three vectors grow together, so they stay equal in length.
  parts_.push_back(gfx_obj_id);
  frames_.push_back(frame);
  scales_.push_back(scale);
  return *this;
}

formats::SetupModel SetupModelBuilder::build() const {
  formats::SetupModel model;
  model.id = id_;
  model.flags = formats::kSetupHasDefaultScales;
  model.parts = parts_;
  model.default_scales = scales_;
  // One placement under key 0 holds every part's frame in part order.
  model.placement_frames.emplace(0, formats::PlacementType{.frames = frames_, .hooks = {}});
  return model;
}

}  // namespace ostrevane::write
