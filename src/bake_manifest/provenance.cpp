/*
 * Builds the thirteen provenance rows of a manifest. First come the tool version and, for each
 * archive, its path, byte size and SHA-256; then descriptions of the platform, the CPU maths
 * features and the float form. The archives are digested either by streaming the file from disk or
 * from bytes already in memory. Both routes share provenance_rows, which takes the digesting step
 * as a callable, so the row order and keys are the same either way.
 */
#include "bake_manifest/provenance.h"

#include <cstdint>

#include "dat/text_decode.h"
#include "digest/sha256.h"
#include "landblock_files/bake_directory.h"
#include "platform/build_info.h"
#include "platform/cpu_maths.h"

namespace ostrevane::bake_manifest {

namespace {

struct FileDigest {
  std::uint64_t size = 0;
  std::string sha256;
};

// The file's bytes read once, in chunks, into the digest.
[[nodiscard]] std::expected<FileDigest, error_chain::ErrorChain> digest_file(
    const std::string& path) {
  // Open and read failures alike get the same context, naming the path made printable by
  // lossy_utf8.
  const auto fail = [&path](const dat::IoError& error) {
    return std::unexpected(
        error_chain::ErrorChain::from(error).context("read " + dat::lossy_utf8(path)));
  };
  auto reader = landblock_files::FileReader::open(path);
  if (!reader) return fail(reader.error());
  digest::Sha256 hash;
  FileDigest digest;
  // A 1 MiB buffer is reused for every read; a read that returns zero bytes ends the loop as the
  // end of the file.
  std::string chunk(1 << 20, '\0');
  while (true) {
    auto got = reader->read(chunk);
    if (!got) return fail(got.error());
    if (*got == 0) break;
    hash.update(std::string_view(chunk.data(), *got));
    digest.size += *got;
  }
  digest.sha256 = digest::to_hex(hash.finish());
  return digest;
}

// The bytes of an archive held in memory, digested.
FileDigest digest_bytes(std::span<const std::uint8_t> bytes) {
  digest::Sha256 hash;
  hash.update(bytes);
  return {bytes.size(), digest::to_hex(hash.finish())};
}

}  // namespace

std::string cpu_maths_features() {
  const auto features = platform::active_cpu_maths();
  if (!features) return "unknown";
  std::string text;
  // With fma and avx2 both present the result is "fma avx2", with avx2 alone it is "avx2", and
  // with neither it is "none"; "unknown" is returned only when there is no answer at all.
  if (features->fma) text = "fma";
  if (features->avx2) text += text.empty() ? "avx2" : " avx2";
  return text.empty() ? "none" : text;
}

namespace {

// The rows, each archive digested by `digest(name, path)`.
template <class Digest>
[[nodiscard]] std::expected<std::vector<ManifestField>, error_chain::ErrorChain> provenance_rows(
    const ProvenanceInputs& inputs, Digest&& digest_archive) {
  std::vector<ManifestField> rows;
  rows.push_back({"tool_version", inputs.tool_version});
  for (const auto& [name, path] :
       {std::pair{"portal", &inputs.portal_path}, std::pair{"cell", &inputs.cell_path}}) {
    // The portal is digested first, so when it fails the cell archive is never read.
    std::expected<FileDigest, error_chain::ErrorChain> digest = digest_archive(name, *path);
    if (!digest) return std::unexpected(std::move(digest).error());
    const std::string key = name;
    rows.push_back({key + "_path", *path});
    rows.push_back({key + "_size", std::to_string(digest->size)});
    rows.push_back({key + "_sha256", std::move(digest->sha256)});
  }
  rows.push_back({"os", platform::operating_system()});
  rows.push_back({"arch", platform::architecture()});
  rows.push_back({"compiler", platform::compiler()});
  rows.push_back({"c_library", platform::c_library()});
  rows.push_back({"cpu_maths_features", cpu_maths_features()});
  rows.push_back({"floats", std::string(landblock_files::float_form_name(inputs.floats))});
  return rows;
}

}  // namespace

std::expected<std::vector<ManifestField>, error_chain::ErrorChain> bake_provenance(
    const ProvenanceInputs& inputs) {
  return provenance_rows(
      inputs, [](std::string_view, const std::string& path) { return digest_file(path); });
}

std::expected<std::vector<ManifestField>, error_chain::ErrorChain> bake_provenance(
    const ProvenanceInputs& inputs, const ArchiveBytes& in_memory) {
  return provenance_rows(inputs, [&in_memory](std::string_view name, const std::string&) {
    // The path is ignored here; the name alone picks which span to digest, while the rows still
    // show the paths as given.
    return std::expected<FileDigest, error_chain::ErrorChain>(
        digest_bytes(name == "portal" ? in_memory.portal : in_memory.cell));
  });
}

}  // namespace ostrevane::bake_manifest
