// Bake directories written by hand for the diff's tests: landblock files made from placements
// with the bake's own line writer (or given as raw text), and a manifest whose rows are computed
// from them as a bake computes them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bake_manifest/manifest.h"
#include "bake_manifest/placement_digest.h"
#include "digest/sha256.h"
#include "landblock_files/landblock_file.h"
#include "landblock_files/landblock_lines.h"

namespace ostrevane::diff::testing {

namespace fs = std::filesystem;

// A placement whose members are easy to tell apart in a line.
inline scenery::Placement placement(std::uint32_t index) {
  scenery::Placement p{};
  p.obj_id = 0x01000022 + index;
  p.x = 20.25f + static_cast<float>(index);  // written exactly: 21.250000 for index 1
  p.y = 100.679962f;
  p.z = 251.578308f;
  p.qw = 0.593008f;
  p.qz = 0.805196f;
  p.scale = 0.783399f;
  p.source_cell_x = index % 9;
  p.source_cell_y = 5;
  p.source_obj_idx = index;
  return p;
}

inline std::vector<scenery::Placement> placements(std::uint32_t count) {
  std::vector<scenery::Placement> result;
  for (std::uint32_t i = 0; i < count; ++i) result.push_back(placement(i));
  return result;
}

class BakeDir {
 public:
  // The landblock's file and row from its placements, their floats written in `form`.
  BakeDir& add(std::uint16_t id, const std::vector<scenery::Placement>& placements,
               landblock_files::FloatForm form = landblock_files::FloatForm::kSix) {
    const landblock_files::LandblockLines lines =
        landblock_files::landblock_lines(id, placements, form);
    files_[id] = lines.text;
    rows_[id] = {id, lines.count, digest::to_hex(digest::sha256(lines.text)),
                 digest::to_hex(bake_manifest::placement_bits_digest(placements))};
    return *this;
  }
  // The landblock's file as given; its row counts its lines, and its bit digest stands for the
  // text's.
  BakeDir& add_text(std::uint16_t id, const std::string& text) {
    files_[id] = text;
    rows_[id] = {id, static_cast<std::uint32_t>(landblock_files::split_lines(text).size()),
                 digest::to_hex(digest::sha256(text)),
                 digest::to_hex(digest::sha256("bits of " + text))};
    return *this;
  }
  BakeDir& remove(std::uint16_t id) {
    files_.erase(id);
    rows_.erase(id);
    return *this;
  }
  bake_manifest::ManifestRow& row(std::uint16_t id) { return rows_.at(id); }
  std::string& file(std::uint16_t id) { return files_.at(id); }

  // Writes the files, and manifest.tsv made with `maths` unless that is empty.
  void write(const fs::path& directory, const std::string& maths = "system") const {
    fs::create_directories(directory);
    for (const auto& [id, text] : files_) {
      std::ofstream(directory / landblock_files::landblock_file_name(id), std::ios::binary) << text;
    }
    if (maths.empty()) return;
    std::vector<bake_manifest::ManifestRow> rows;
    for (const auto& [id, row] : rows_) rows.push_back(row);
    bake_manifest::Manifest manifest = bake_manifest::make_manifest(std::move(rows), maths);
    manifest.provenance = provenance;
    std::ofstream(directory / "manifest.tsv", std::ios::binary)
        << bake_manifest::format_manifest(manifest);
  }

  // The manifest's provenance rows; none, as an older bake wrote, unless set.
  std::vector<bake_manifest::ManifestField> provenance;

 private:
  std::map<std::uint16_t, std::string> files_;
  std::map<std::uint16_t, bake_manifest::ManifestRow> rows_;
};

inline std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void spill(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Replaces the first `from` in the file by `to`.
inline void edit(const fs::path& path, const std::string& from, const std::string& to) {
  std::string text = slurp(path);
  const std::size_t at = text.find(from);
  if (at == std::string::npos) std::abort();
  text.replace(at, from.size(), to);
  spill(path, text);
}

}  // namespace ostrevane::diff::testing
