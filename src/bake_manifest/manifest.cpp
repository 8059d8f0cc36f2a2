/*
 * Writes and reads manifest.tsv. make_manifest derives the all row from the landblock rows, and
 * format_manifest writes the landblock rows, all, maths and the escaped provenance rows in that
 * order. parse_manifest walks the text line by line through the same sections as a small state
 * machine, rejecting any row that is not in its exact form. It then rebuilds the all row with
 * make_manifest to check the written one. read_manifest_file caps how much it reads before
 * parsing, so an oversized file is reported as a problem instead of being parsed.
 */
#include "bake_manifest/manifest.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "bake_manifest/placement_digest.h"
#include "digest/sha256.h"
#include "landblock_files/bake_directory.h"
#include "landblock_files/landblock_file.h"
#include "landblock_files/output_file.h"
#include "platform/paths.h"

namespace ostrevane::bake_manifest {

namespace {

using landblock_files::landblock_name;

// The length of a SHA-256 digest in hexadecimal: 32 bytes, two digits each.
constexpr std::size_t kDigestLength = 64;

// SHA-256 of "0xXXYY\t<digest>\n" for every row, the digest chosen by `column`.
std::string column_digest(const std::vector<ManifestRow>& rows, std::string ManifestRow::*column) {
  // The member pointer lets one loop serve both the text column and the bits column.
  digest::Sha256 hash;
  for (const ManifestRow& row : rows) {
    hash.update(landblock_name(row.id));
    hash.update("\t");
    hash.update(row.*column);
    hash.update("\n");
  }
  return digest::to_hex(hash.finish());
}

// Splits on every separator and keeps empty fields: "a\t\tb" gives three fields, text without a
// separator gives one field (itself), and an empty line gives one empty field.
std::vector<std::string_view> split(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t end = line.find(separator);
    fields.push_back(line.substr(0, end));
    if (end == std::string_view::npos) return fields;
    line.remove_prefix(end + 1);
  }
}

// Upper-case hexadecimal is rejected, which keeps each digest in one written form.
bool is_digest(std::string_view text) {
  return text.size() == kDigestLength &&
         text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

template <class Unsigned>
bool parse_decimal(std::string_view text, Unsigned& value) {
  // Rejects leading zeros other than a lone "0", so each number has one written form. More than 20
  // digits cannot fit 64 bits, and from_chars reports overflow for the target type, so a count of
  // 4294967296 fails for a uint32_t.
  if (text.empty() || text.size() > 20 || (text.size() > 1 && text.front() == '0')) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool parse_landblock_id(std::string_view text, std::uint16_t& id) {
  // The id must be exactly "0x" and four upper-case hexadecimal digits, so "0xa9b4" and "0xA9B"
  // are rejected.
  if (text.size() != 6 || !text.starts_with("0x") ||
      text.find_first_not_of("0123456789ABCDEF", 2) != std::string_view::npos) {
    return false;
  }
  // The check above guarantees four valid digits, so this parse cannot fail or overflow a 16-bit
  // id.
  std::from_chars(text.data() + 2, text.data() + 6, id, 16);
  return true;
}

bool is_field_key(std::string_view key) {
  // Keys are 1 to kMaxFieldKeyLength characters from this set, so they can never hold the tab or
  // line feed that delimit rows.
  return !key.empty() && key.size() <= kMaxFieldKeyLength &&
         key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string_view::npos;
}

void append_escaped(std::string& text, std::string_view value) {
  // Escapes the characters that would break a row (tab, line feed, carriage return) plus the
  // backslash itself, so unescape can undo the escaping without ambiguity.
  for (const char c : value) {
    switch (c) {
      case '\\': text.append("\\\\"); break;
      case '\t': text.append("\\t"); break;
      case '\n': text.append("\\n"); break;
      case '\r': text.append("\\r"); break;
      default: text.push_back(c);
    }
  }
}

// The value of a provenance row as written, its escapes undone; nothing for an unknown escape or
// a backslash at the end.
std::optional<std::string> unescape(std::string_view written) {
  std::string value;
  value.reserve(written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] != '\\') {
      value.push_back(written[i]);
      continue;
    }
    // A backslash as the last character has nothing to escape.
    if (++i == written.size()) return std::nullopt;
    switch (written[i]) {
      case '\\': value.push_back('\\'); break;
      case 't': value.push_back('\t'); break;
      case 'n': value.push_back('\n'); break;
      case 'r': value.push_back('\r'); break;
      default: return std::nullopt;
    }
  }
  return value;
}

}  // namespace

const std::string* find_field(std::span<const ManifestField> fields, std::string_view key) {
  for (const ManifestField& field : fields) {
    if (field.key == key) return &field.value;
  }
  return nullptr;
}

const std::string* find_field(const Manifest& manifest, std::string_view key) {
  return find_field(manifest.provenance, key);
}

ManifestRow manifest_row(const landblock_files::LandblockLines& lines,
                         std::span<const scenery::Placement> placements) {
  ManifestRow row;
  row.id = lines.id;
  row.count = lines.count;
  row.text_digest = digest::to_hex(digest::sha256(lines.text));
  row.bits_digest = digest::to_hex(placement_bits_digest(placements));
  return row;
}

Manifest make_manifest(std::vector<ManifestRow> rows, std::string maths) {
  Manifest manifest;
  // total is 64-bit, so summing up to 0x10000 counts of 32 bits each cannot overflow.
  for (const ManifestRow& row : rows) manifest.total += row.count;
  manifest.all_text_digest = column_digest(rows, &ManifestRow::text_digest);
  manifest.all_bits_digest = column_digest(rows, &ManifestRow::bits_digest);
  manifest.landblocks = std::move(rows);
  manifest.maths = std::move(maths);
  return manifest;
}

std::string format_manifest(const Manifest& manifest) {
  std::string text;
  text.reserve((manifest.landblocks.size() + 2) * (2 * kDigestLength + 20));
  for (const ManifestRow& row : manifest.landblocks) {
    text.append(landblock_name(row.id)).append("\t").append(std::to_string(row.count));
    text.append("\t").append(row.text_digest).append("\t").append(row.bits_digest).append("\n");
  }
  text.append("all\t").append(std::to_string(manifest.total)).append("\t");
  text.append(manifest.all_text_digest).append("\t").append(manifest.all_bits_digest);
  text.append("\nmaths\t").append(manifest.maths).append("\n");
  for (const ManifestField& field : manifest.provenance) {
    text.append(field.key).append("\t");
    append_escaped(text, field.value);
    text.append("\n");
  }
  return text;
}

std::expected<Manifest, ManifestError> parse_manifest(std::string_view text) {
  std::vector<ManifestRow> rows;
  std::size_t line_number = 0;
  // Every failure reports the current 1-based line, read from line_number when the lambda is
  // called.
  const auto fail = [&](std::string message) {
    return std::unexpected(ManifestError{line_number, std::move(message)});
  };
  // Landblock rows, then `all`, then `maths`, then provenance rows.
  enum class Expect { kLandblockOrAll, kMaths, kProvenance } expect = Expect::kLandblockOrAll;
  std::vector<ManifestField> provenance;
  std::uint64_t total = 0;
  std::string all_text;
  std::string all_bits;
  std::string maths;
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = text.find('\n');
    // This also rejects a text whose last row lacks a line feed. An empty text skips the loop and
    // fails as missing the all row.
    if (end == std::string_view::npos) return fail("the last row does not end in a line feed");
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (line.ends_with('\r')) {
      return fail("the row ends in a carriage return: a manifest's rows end in a line feed alone");
    }
    const std::vector<std::string_view> fields = split(line, '\t');

    // Once in the provenance section, every remaining row must be a provenance row; no landblock
    // or all row may follow.
    if (expect == Expect::kProvenance) {
      if (fields.size() != 2 || !is_field_key(fields[0]) ||
          fields[1].size() > kMaxFieldValueLength) {
        return fail(
            "not a provenance row: a key of lower-case letters, digits and underscores, a tab "
            "and a value");
      }
      auto value = unescape(fields[1]);
      if (!value) return fail("the value of " + std::string(fields[0]) + " has a stray backslash");
      // Repeats are checked before the cap, so a 65th row that repeats a key is reported as a
      // repeat.
      if (std::ranges::any_of(provenance,
                              [&](const ManifestField& field) { return field.key == fields[0]; })) {
        return fail("the provenance row " + std::string(fields[0]) + " is repeated");
      }
      if (provenance.size() == kMaxProvenanceFields) {
        return fail("more than " + std::to_string(kMaxProvenanceFields) + " provenance rows");
      }
      provenance.push_back(ManifestField{std::string(fields[0]), std::move(*value)});
      continue;
    }
    if (expect == Expect::kMaths) {
      if (fields.size() != 2 || fields[0] != "maths" ||
          (fields[1] != "system" && fields[1] != "portable")) {
        return fail("expected the row 'maths' followed by 'system' or 'portable'");
      }
      maths = fields[1];
      expect = Expect::kProvenance;
      continue;
    }
    // An all row ends the landblock section even when no landblock rows precede it; its numbers
    // are checked only after the whole text is read.
    if (fields[0] == "all") {
      if (fields.size() != 4 || !parse_decimal(fields[1], total) || !is_digest(fields[2]) ||
          !is_digest(fields[3])) {
        return fail("the all row is not 'all', a count and two SHA-256 digests");
      }
      all_text = fields[2];
      all_bits = fields[3];
      expect = Expect::kMaths;
      continue;
    }
    ManifestRow row;
    if (fields.size() != 4 || !parse_landblock_id(fields[0], row.id) ||
        !parse_decimal(fields[1], row.count) || !is_digest(fields[2]) || !is_digest(fields[3])) {
      return fail(
          "not a landblock row: a 0xXXYY id, a count and two SHA-256 digests, separated by tabs");
    }
    // Ids must strictly rise, which also rejects a repeated id: 0xA9B4 after 0xA9B4 fails, and so
    // does 0xA9B3 after 0xA9B4.
    if (!rows.empty() && row.id <= rows.back().id) {
      return fail("landblock " + std::string(fields[0]) + " is out of id order or repeated");
    }
    row.text_digest = fields[2];
    row.bits_digest = fields[3];
    rows.push_back(std::move(row));
  }
  // A missing section is reported on the line after the last one, where that section was expected.
  ++line_number;
  if (expect != Expect::kProvenance) {
    return fail(expect == Expect::kLandblockOrAll ? "the all row is missing"
                                                  : "the maths row is missing");
  }
  // Rebuilding the manifest recomputes the total and both column digests from the rows, so an all
  // row that disagrees in any of them is rejected.
  Manifest manifest = make_manifest(std::move(rows), std::move(maths));
  if (manifest.total != total || manifest.all_text_digest != all_text ||
      manifest.all_bits_digest != all_bits) {
    line_number = manifest.landblocks.size() + 1;
    return fail("the all row does not agree with the landblock rows above it");
  }
  manifest.provenance = std::move(provenance);
  return manifest;
}

std::expected<ManifestFile, dat::IoError> read_manifest_file(const std::string& directory) {
  ManifestFile file;
  file.path = platform::join_path(directory, kManifestFileName);
  auto text = landblock_files::read_file_prefix(file.path, kMaxManifestLength);
  if (!text) return std::unexpected(std::move(text).error());
  // When no file is there, present stays false and no problem is set.
  if (!*text) return file;
  file.present = true;
  const landblock_files::FilePrefix& prefix = **text;
  if (!prefix.complete) {
    // The read stopped past the cap, so the error points at the line the cut fell in: the line
    // feeds read so far, plus one.
    const auto lines = std::count(prefix.bytes.begin(), prefix.bytes.end(), '\n');
    file.problem = ManifestError{static_cast<std::size_t>(lines) + 1,
                                 "longer than any manifest a bake writes (" +
                                     std::to_string(kMaxManifestLength) + " bytes)"};
  } else if (auto manifest = parse_manifest(prefix.bytes); !manifest) {
    file.problem = std::move(manifest).error();
  } else {
    file.manifest = std::move(*manifest);
  }
  return file;
}

std::expected<void, error_chain::ErrorChain> write_manifest_file(const std::string& directory,
                                                                 const Manifest& manifest) {
  return landblock_files::write_file_whole(platform::join_path(directory, kManifestFileName),
                                           format_manifest(manifest));
}

}  // namespace ostrevane::bake_manifest
