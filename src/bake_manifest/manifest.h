// The manifest of a bake directory, manifest.tsv: one tab-separated row per landblock in id
// order (its id as 0xXXYY, its number of placements, the SHA-256 of its file's bytes as sha256sum
// prints it, and the SHA-256 of its placements' exact bits), then the row `all` with the total
// number of placements and the digests of the whole bake, then the row `maths` naming the maths
// that made the bake, then the rows saying where the bake came from (its provenance: the tool,
// the archives, the machine), one `key\tvalue` row each. Nothing above the provenance depends on
// when, where or with how many jobs the bake ran: two bakes of the same area give the same
// landblock, `all` and `maths` rows. A manifest without provenance rows (written before they
// existed) reads as one whose provenance is unknown.
//
// The `all` row's digests are the SHA-256 of the landblock rows' id and file digest columns,
// and of their id and bits digest columns, each row given as "0xXXYY\t<digest>\n":
//   cut -f1,3 manifest.tsv | head -n -2 | sha256sum
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dat/error.h"
#include "error_chain/error_chain.h"
#include "landblock_files/landblock_lines.h"
#include "scenery/bake_landblock.h"

namespace ostrevane::bake_manifest {

// The manifest's name in a bake directory.
inline constexpr std::string_view kManifestFileName = "manifest.tsv";

struct ManifestRow {
  std::uint16_t id = 0;
  std::uint32_t count = 0;
  std::string text_digest;  // 64 lower-case hexadecimal digits
  std::string bits_digest;  // likewise

  friend bool operator==(const ManifestRow&, const ManifestRow&) = default;
};

// A provenance row: a key of lower-case letters, digits and underscores, and its value. The
// keys a bake writes, in this order: tool_version, portal_path, portal_size, portal_sha256,
// cell_path, cell_size, cell_sha256, os, arch, compiler, c_library, cpu_maths_features, floats.
// Readers keep keys they do not know, so that later rows do not make a manifest unreadable.
struct ManifestField {
  std::string key;
  std::string value;  // any text; written with \\, \t, \n and \r escaped

  friend bool operator==(const ManifestField&, const ManifestField&) = default;
};

struct Manifest {
  std::vector<ManifestRow> landblocks;  // in id order, each id once
  std::uint64_t total = 0;              // placements of all landblocks
  std::string all_text_digest;
  std::string all_bits_digest;
  std::string maths;                      // "system" or "portable"
  std::vector<ManifestField> provenance;  // each key once; empty in older manifests

  friend bool operator==(const Manifest&, const Manifest&) = default;
};

// The row of a landblock: its lines' count and the digests of their text and of `placements`,
// the placements they were made from.
ManifestRow manifest_row(const landblock_files::LandblockLines& lines,
                         std::span<const scenery::Placement> placements);

// The manifest of `rows` (in id order, each id once) made with `maths`, its `all` row computed.
Manifest make_manifest(std::vector<ManifestRow> rows, std::string maths);

// The value of the provenance row `key` among `fields`, or of the manifest; nothing when there is
// no such row.
const std::string* find_field(std::span<const ManifestField> fields, std::string_view key);
const std::string* find_field(const Manifest& manifest, std::string_view key);

// The manifest's text, every row ending in a line feed.
std::string format_manifest(const Manifest& manifest);

// Where a manifest's text is malformed: the 1-based line and what is wrong there.
struct ManifestError {
  std::size_t line = 0;
  std::string message;
};

// Reads a manifest's text as untrusted: every row must have its exact form, landblock ids must
// rise, the `all` row must agree with the rows above it, and each provenance key comes once.
[[nodiscard]] std::expected<Manifest, ManifestError> parse_manifest(std::string_view text);

// The most provenance rows a manifest may hold, and the longest key and written value of one.
inline constexpr std::size_t kMaxProvenanceFields = 64;
inline constexpr std::size_t kMaxFieldKeyLength = 32;
inline constexpr std::size_t kMaxFieldValueLength = 8192;

// The longest manifest a reader accepts: a row for every landblock with the largest count (id,
// ten digits, two digests, three tabs and a line feed), the all row with the largest total, the
// longest maths row, and the most provenance rows at their longest.
inline constexpr std::size_t kMaxManifestLength =
    0x10000 * (6 + 1 + 10 + 1 + 64 + 1 + 64 + 1) + (3 + 1 + 20 + 1 + 64 + 1 + 64 + 1) +
    (5 + 1 + 8 + 1) + kMaxProvenanceFields * (kMaxFieldKeyLength + 1 + kMaxFieldValueLength + 1);

// The manifest file of a bake directory, read as untrusted.
struct ManifestFile {
  std::string path;                      // DIR/manifest.tsv
  bool present = false;                  // a file is there
  std::optional<Manifest> manifest;      // it was read and parsed
  std::optional<ManifestError> problem;  // it is malformed, or longer than kMaxManifestLength
};

// Reads DIR/manifest.tsv, at most kMaxManifestLength + 1 bytes of it. Fails with the system's
// error when a file is there but cannot be read (or is not a regular file); a missing file is
// not present.
[[nodiscard]] std::expected<ManifestFile, dat::IoError> read_manifest_file(
    const std::string& directory);

// Writes DIR/manifest.tsv. Fails with "write {path}" caused by the operating system's text.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> write_manifest_file(
    const std::string& directory, const Manifest& manifest);

}  // namespace ostrevane::bake_manifest
