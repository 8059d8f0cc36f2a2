// Where a bake came from, as its manifest's provenance rows say: the tool's version, both
// archives (path as given, size, SHA-256 of their bytes), the operating system, architecture,
// compiler and C library the tool was built for and runs with, the CPU features the C library's
// maths may use, and the float form of the landblock files.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "bake_manifest/manifest.h"
#include "error_chain/error_chain.h"
#include "landblock_files/placement_line.h"

namespace ostrevane::bake_manifest {

struct ProvenanceInputs {
  std::string tool_version;  // "0.3.0"
  std::string portal_path;   // as given (UTF-8)
  std::string cell_path;
  landblock_files::FloatForm floats = landblock_files::FloatForm::kSix;
};

// The bytes of both archives, for archives held in memory.
struct ArchiveBytes {
  std::span<const std::uint8_t> portal;
  std::span<const std::uint8_t> cell;
};

// The rows, in the order a manifest holds them: tool_version, portal_path, portal_size,
// portal_sha256, cell_path, cell_size, cell_sha256, os, arch, compiler, c_library,
// cpu_maths_features, floats. Reads each archive once, start to end, to digest it (or its bytes,
// when held in memory); fails with "read {path}" when it cannot.
[[nodiscard]] std::expected<std::vector<ManifestField>, error_chain::ErrorChain> bake_provenance(
    const ProvenanceInputs& inputs);

// The same for archives held in memory: their bytes are digested, and the paths only name them.
[[nodiscard]] std::expected<std::vector<ManifestField>, error_chain::ErrorChain> bake_provenance(
    const ProvenanceInputs& inputs, const ArchiveBytes& in_memory);

// The CPU features the C library's maths may use, as the cpu_maths_features row says them:
// "fma avx2", "fma", "avx2", "none", or "unknown" where the library cannot say.
std::string cpu_maths_features();

}  // namespace ostrevane::bake_manifest
