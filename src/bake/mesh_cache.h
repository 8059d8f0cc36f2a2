// Model meshes by id for one bake run: graphics objects (top byte 0x01) and setup models (0x02,
// the union of their parts' local vertices, frames and scales not applied). Work follows the
// stored bytes, not the ids: a record is fetched and parsed once per distinct bytes, every id and
// every setup model naming those bytes shares the result, and a setup model takes the vertices
// of each distinct part once (repeats change no minimum or maximum). Failures are remembered
// like successes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bake/skip_log.h"
#include "bake/stored_bytes.h"
#include "dat/dat_database.h"
#include "geometry/vector3.h"
#include "scenery/footprint_mesh.h"

namespace ostrevane::bake {

// The local vertex positions of graphics object `id`, in the object's own space, or nothing when
// it cannot be fetched or parsed or has no vertices. Not cached.
std::optional<std::vector<geometry::Vector3>> gfx_local_mesh(const dat::DatDatabase& portal,
                                                             std::uint32_t id);

class MeshCache {
 public:
  // Records that cannot be read are logged as skipped models in `skipped` when given.
  explicit MeshCache(SkipLog* skipped = nullptr) : skipped_(skipped) {}
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // A non-empty mesh, or null. Any other top byte than 0x01 and 0x02 yields null without
  // reading the archive. The mesh stays valid, unchanged, for the life of the cache.
  const scenery::FootprintMesh* lookup(const dat::DatDatabase& portal, std::uint32_t id);

  // How many model records (setup models and graphics objects) were fetched and parsed, or
  // failed, so far.
  std::size_t records_read() const noexcept { return records_read_; }

 private:
  // A graphics object's vertices, or why there are none to be had.
  struct Vertices {
    std::optional<std::vector<geometry::Vector3>> vertices;  // none when unreadable or empty
    std::string failure;                                     // empty when the record was readable
  };
  // A model's mesh, or why there is none to be had.
  struct Model {
    std::optional<scenery::FootprintMesh> mesh;  // none when unreadable or without vertices
    std::string failure;                         // empty when the record was readable
  };
  // What a setup model's or graphics object's id resolves to; kind and bytes together, since
  // the same bytes parse differently as the two kinds.
  struct ModelKey {
    std::uint32_t kind;
    StoredBytes bytes;
    friend bool operator==(const ModelKey&, const ModelKey&) = default;
  };
  struct ModelKeyHash {
    std::size_t operator()(const ModelKey& key) const noexcept {
      return StoredBytesHash{}(key.bytes) ^ key.kind;
    }
  };

  const Vertices& graphics(const dat::DatDatabase& portal, const dat::DatFileEntry& entry);
  Model setup_model(const dat::DatDatabase& portal, const dat::DatFileEntry& entry);
  void skip(std::uint32_t id, const std::string& reason);

  SkipLog* skipped_;
  std::unordered_map<std::uint32_t, const scenery::FootprintMesh*> by_id_;
  std::unordered_map<ModelKey, Model, ModelKeyHash> models_;
  std::unordered_map<StoredBytes, Vertices, StoredBytesHash> graphics_;
  std::size_t records_read_ = 0;
};

}  // namespace ostrevane::bake
