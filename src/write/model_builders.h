// Helpers that build consistent model records in code (tests, the demo world): every count a
// record keeps beside its lists is set from the lists, so the encoders accept the result.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/bsp.h"
#include "formats/gfx_obj.h"
#include "formats/placement_type.h"
#include "formats/polygon.h"
#include "formats/setup_model.h"
#include "formats/vertex_array.h"
#include "geometry/plane.h"
#include "geometry/sphere.h"
#include "geometry/vector3.h"

namespace ostrevane::write {

// The sphere around the centre of the points' bounding box that holds them all; a zero sphere
// for no points.
geometry::Sphere bounding_sphere(std::span<const geometry::Vector3> points);

formats::SWVertex make_vertex(const geometry::Vector3& origin,
                              const geometry::Vector3& normal = {0, 0, 1},
                              std::vector<formats::Vec2Duv> uvs = {});

// A one-sided polygon (stippling 0, sides_type 0) over at most 255 vertex ids, with a zero uv
// index per vertex.
formats::Polygon make_polygon(std::vector<std::uint16_t> vertex_ids, std::int16_t surface = 0);

// A hook whose payload is `body` followed by the zero bytes that align the hook to 4 bytes.
formats::AnimationHook make_hook(std::uint32_t hook_type, std::uint32_t param,
                                 std::vector<std::uint8_t> body = {});

// A leaf as drawing and structure trees hold it: its index only.
formats::BspNode bsp_leaf(std::uint32_t leaf_index);
// A leaf as physics trees hold it.
formats::BspNode bsp_physics_leaf(std::uint32_t leaf_index, const geometry::Sphere& sphere,
                                  std::vector<std::uint16_t> poly_ids, std::uint32_t leaf_word = 0);
// An internal node whose tag is chosen from the children given (bsp_tag_for).
formats::BspNode bsp_internal(const geometry::Plane& plane, std::optional<formats::BspNode> pos,
                              std::optional<formats::BspNode> neg,
                              std::optional<geometry::Sphere> sphere = std::nullopt,
                              std::vector<std::uint16_t> poly_ids = {});
formats::BspNode bsp_portal(const geometry::Plane& plane, formats::BspNode pos,
                            formats::BspNode neg,
                            std::optional<geometry::Sphere> sphere = std::nullopt,
                            std::vector<std::uint16_t> poly_ids = {},
                            std::vector<formats::PortalPoly> portals = {});

// Builds a mesh from vertices and polygons. With polygons, build() gives flags 0x3: both polygon
// sets hold every polygon, and both trees split them by the plane x = centre of the vertices'
// bounding box (a polygon goes to the side of its vertices' mean), with a child per side that
// has polygons: physics leaves carry their polygons and spheres, the drawing tree lists all
// polygons at its root. Without polygons the flags are 0. A degrade id adds flags 0x8.
class GfxObjBuilder {
 public:
  explicit GfxObjBuilder(std::uint32_t id) : id_(id) {}

  // Ids are handed out from 0 in order.
  std::uint16_t add_vertex(const geometry::Vector3& origin,
                           const geometry::Vector3& normal = {0, 0, 1});
  std::uint16_t add_polygon(std::vector<std::uint16_t> vertex_ids, std::int16_t surface = 0);
  GfxObjBuilder& set_surfaces(std::vector<std::uint32_t> surfaces);
  GfxObjBuilder& set_degrade_id(std::uint32_t degrade_id);

  formats::GfxObj build() const;

 private:
  std::uint32_t id_;
  std::vector<std::uint32_t> surfaces_;
  std::vector<formats::SWVertex> vertices_;
  std::vector<formats::Polygon> polygons_;
  std::optional<std::uint32_t> degrade_id_;
};

// Builds a setup model from its parts: flags 0x2 with one default scale per part, and one
// placement (key 0) holding each part's frame, without hooks.
class SetupModelBuilder {
 public:
  explicit SetupModelBuilder(std::uint32_t id) : id_(id) {}

  SetupModelBuilder& add_part(std::uint32_t gfx_obj_id, const formats::Frame& frame = {},
                              const geometry::Vector3& scale = {1, 1, 1});

  formats::SetupModel build() const;

 private:
  std::uint32_t id_;
  std::vector<std::uint32_t> parts_;
  std::vector<formats::Frame> frames_;
  std::vector<geometry::Vector3> scales_;
};

}  // namespace ostrevane::write
