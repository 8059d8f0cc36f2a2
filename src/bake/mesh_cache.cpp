/*
 * Resolves model ids to footprint meshes through three memo tables: by_id_ maps each id to a mesh
 * pointer once, models_ keys a model's result by kind and stored bytes, and graphics_ keys a
 * graphics object's vertices by stored bytes, so setup models sharing parts parse them once.
 * Failures are stored as reason text and logged under the id that met them.
 */
#include "bake/mesh_cache.h"

#include <unordered_set>
#include <utility>

#include "bake/record_fetch.h"
#include "formats/gfx_obj.h"
#include "formats/setup_model.h"

namespace ostrevane::bake {

namespace {

constexpr std::uint32_t kGraphicsObject = 0x01;
constexpr std::uint32_t kSetupModel = 0x02;

// The origins of the vertex array, in the map's order, which is unspecified; consumers only take
// minima and maxima.
std::vector<geometry::Vector3> local_vertices(const formats::GfxObj& gfx) {
  std::vector<geometry::Vector3> vertices;
  vertices.reserve(gfx.vertex_array.vertices.size());
  for (const auto& [vertex_id, vertex] : gfx.vertex_array.vertices) {
    vertices.push_back(vertex.origin);
  }
  return vertices;
}

}  // namespace

std::optional<std::vector<geometry::Vector3>> gfx_local_mesh(const dat::DatDatabase& portal,
                                                             std::uint32_t id) {
  const auto gfx = fetch_record<formats::GfxObj>(portal, id);
  // A graphics object with no vertices counts as no mesh, the same as one that failed to read.
  if (!gfx || gfx->vertex_array.vertices.empty()) return std::nullopt;
  return local_vertices(*gfx);
}

void MeshCache::skip(std::uint32_t id, const std::string& reason) {
  // An empty reason means the record read, even when it gave no vertices, so nothing is logged.
  if (skipped_ != nullptr && !reason.empty()) skipped_->add(RecordKind::kModel, id, reason);
}

const MeshCache::Vertices& MeshCache::graphics(const dat::DatDatabase& portal,
                                               const dat::DatFileEntry& entry) {
  // A failed fetch is kept too, so the same bytes are never fetched or parsed a second time.
  auto [it, fresh] = graphics_.try_emplace(StoredBytes::of(entry));
  Vertices& result = it->second;
  if (fresh) {
    ++records_read_;
    auto gfx = fetch_entry<formats::GfxObj>(portal, entry);
    if (!gfx) {
      result.failure = std::move(gfx).error();
    } else if (!gfx->vertex_array.vertices.empty()) {
      result.vertices = local_vertices(*gfx);
    }
  }
  return result;
}

MeshCache::Model MeshCache::setup_model(const dat::DatDatabase& portal,
                                        const dat::DatFileEntry& entry) {
  ++records_read_;
  auto setup = fetch_entry<formats::SetupModel>(portal, entry);
  if (!setup) return {std::nullopt, std::move(setup).error()};
  // Each distinct part once: parts listed again, or under other ids naming the same bytes, add
  // no vertex that could move a minimum or a maximum.
  std::vector<geometry::Vector3> vertices;
  std::unordered_set<std::uint32_t> seen_ids;
  std::unordered_set<StoredBytes, StoredBytesHash> seen_bytes;
  for (const std::uint32_t part : setup->parts) {
    if (!seen_ids.insert(part).second) continue;
    const dat::DatFileEntry* part_entry = portal.find(part);
    if (part_entry == nullptr) {
      skip(part, error_chain::display_prefixed_ids(dat::DatError::not_found(part)));
      continue;
    }
    if (!seen_bytes.insert(StoredBytes::of(*part_entry)).second) continue;
    const Vertices& part_vertices = graphics(portal, *part_entry);
    // The part's failure is logged under the part's id each time a setup model reaches it, also
    // when the result came from the cache.
    skip(part, part_vertices.failure);
    if (part_vertices.vertices) {
      vertices.insert(vertices.end(), part_vertices.vertices->begin(),
                      part_vertices.vertices->end());
    }
  }
  // Parts that all failed or were empty give no mesh and no failure of the setup model itself.
  if (vertices.empty()) return {};
  return {scenery::FootprintMesh(std::move(vertices)), {}};
}

const scenery::FootprintMesh* MeshCache::lookup(const dat::DatDatabase& portal, std::uint32_t id) {
  if (auto it = by_id_.find(id); it != by_id_.end()) return it->second;

  const scenery::FootprintMesh* mesh = nullptr;
  // The top byte picks the kind: 0x01000123 is a graphics object, 0x02000456 a setup model; any
  // other id gives null without touching the archive.
  const std::uint32_t kind = id >> 24;
  if (kind == kGraphicsObject || kind == kSetupModel) {
    if (const dat::DatFileEntry* entry = portal.find(id)) {
      auto [it, fresh] = models_.try_emplace(ModelKey{kind, StoredBytes::of(*entry)});
      Model& model = it->second;
      // The same bytes share one Model per kind; unordered_map elements keep their address as
      // entries are added, so the pointer returned below stays valid.
      if (fresh && kind == kGraphicsObject) {
        const Vertices& vertices = graphics(portal, *entry);
        if (vertices.vertices) model.mesh.emplace(*vertices.vertices);
        model.failure = vertices.failure;
      } else if (fresh) {
        model = setup_model(portal, *entry);
      }
      skip(id, model.failure);
      if (model.mesh) mesh = &*model.mesh;
    } else {
      skip(id, error_chain::display_prefixed_ids(dat::DatError::not_found(id)));
    }
  }
  // Null is remembered too, so an id that failed is looked up and logged only once.
  by_id_.emplace(id, mesh);
  return mesh;
}

}  // namespace ostrevane::bake
