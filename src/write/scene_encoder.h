// The scene file, and through encode() (record_encoder.h) scenes (8 + 76n bytes) and their
// object descriptions (76 bytes), written as their field lists say (formats/scene_fields.h).
#pragma once

#include <cstdint>
#include <vector>

#include "formats/scene.h"
#include "formats/scene_fields.h"
#include "write/record_encoder.h"

namespace ostrevane::write {

// The bytes of a scene file.
inline std::vector<std::uint8_t> encode_scene(const formats::Scene& scene) {
  return encode_file(scene);
}

}  // namespace ostrevane::write
