// The manifest of a bake directory, manifest.tsv: one tab-separated row per landblock in id
// order (its id as 0xXXYY, its number of placements, the SHA-256 of its file's bytes as sha256sum
// prints it, and the SHA-256 of its placements' exact bits), then the row `all` with the total
// number of placements and the digests of the whole bake, then the row `maths` naming the maths
// that made the bake. Nothing in it depends on when, where or with how many jobs the bake ran:
// two bakes of the same area give byte-identical manifests.
//
// The `all` row's digests are the SHA-256 of the landblock rows' id and file digest columns,
// and of their id and bits digest columns, each row given as "0xXXYY\t<digest>\n":
//   cut -f1,3 manifest.tsv | head -n -2 | sha256sum
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevane::area {

struct ManifestRow {
  std::uint16_t id = 0;
  std::uint32_t count = 0;
  std::string text_digest;  // 64 lower-case hexadecimal digits
  std::string bits_digest;  // likewise

  friend bool operator==(const ManifestRow&, const ManifestRow&) = default;
};

struct Manifest {
  std::vector<ManifestRow> landblocks;  // in id order, each id once
  std::uint64_t total = 0;              // placements of all landblocks
  std::string all_text_digest;
  std::string all_bits_digest;
  std::string maths;  // "system" or "portable"

  friend bool operator==(const Manifest&, const Manifest&) = default;
};

// The manifest of `rows` (in id order, each id once) made with `maths`, its `all` row computed.
Manifest make_manifest(std::vector<ManifestRow> rows, std::string maths);

// The manifest's text, every row ending in a line feed.
std::string format_manifest(const Manifest& manifest);

// Where a manifest's text is malformed: the 1-based line and what is wrong there.
struct ManifestError {
  std::size_t line = 0;
  std::string message;
};

// Reads a manifest's text as untrusted: every row must have its exact form, landblock ids must
// rise, and the `all` row must agree with the rows above it.
std::expected<Manifest, ManifestError> parse_manifest(std::string_view text);

}  // namespace ostrevane::area
