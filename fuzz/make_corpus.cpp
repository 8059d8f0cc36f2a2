// make-fuzz-corpus DIRECTORY: writes the seed inputs of every fuzz target, one folder per
// target, all made with the project's own writer: the demo world's records and archives, and a
// few small archives of odd shapes. The seeds are a pure function of this program.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "bake/open_world.h"
#include "bake_manifest/manifest.h"
#include "bake_manifest/placement_digest.h"
#include "dat/dat_database.h"
#include "demo_world/demo_world.h"
#include "digest/sha256.h"
#include "explain/explain_landblock.h"
#include "explain/trace_json.h"
#include "formats/landblock_info.h"
#include "formats/region.h"
#include "formats/scene.h"
#include "formats/setup_model.h"
#include "fuzz/bake_input.h"
#include "landblock_files/landblock_lines.h"
#include "landblock_files/placement_line.h"
#include "write/archive_writer.h"
#include "write/gfx_obj_encoder.h"
#include "write/landblock_encoder.h"
#include "write/lrs_compressor.h"
#include "write/model_builders.h"
#include "write/region_encoder.h"
#include "write/scene_encoder.h"

namespace {

namespace fs = std::filesystem;
namespace dat = ostrevane::dat;
namespace formats = ostrevane::formats;
namespace write = ostrevane::write;
namespace fuzz = ostrevane::fuzz;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kRegionId = 0x13000000;

class Corpus {
 public:
  explicit Corpus(fs::path root) : root_(std::move(root)) {}

  void add(const std::string& target, std::string_view text) {
    add(target, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  void add(const std::string& target, std::span<const std::uint8_t> bytes) {
    const fs::path dir = root_ / target;
    fs::create_directories(dir);
    const fs::path path = dir / ("seed-" + std::to_string(counts_[target]++));
    if (!write::save_file(path, bytes)) {
      std::fprintf(stderr, "make-fuzz-corpus: cannot write %s\n", path.c_str());
      std::exit(1);
    }
  }
  std::size_t total() const {
    std::size_t n = 0;
    for (const auto& [target, count] : counts_) n += count;
    return n;
  }

 private:
  fs::path root_;
  std::map<std::string, std::size_t> counts_;
};

// An archive's files by id, read back through the reader.
std::map<std::uint32_t, Bytes> files_of(const Bytes& archive_bytes) {
  auto archive = dat::DatDatabase::open_memory(archive_bytes);
  if (!archive) std::exit(1);
  std::map<std::uint32_t, Bytes> files;
  for (const dat::DatFileEntry& entry : archive->entries()) {
    if (auto bytes = archive->get_file(entry.id)) files[entry.id] = std::move(*bytes);
  }
  return files;
}

// The smallest world the bake places something in: one terrain type, one scene of one bush.
struct SmallWorld {
  Bytes region;
  Bytes scene;
  Bytes bush;
  Bytes terrain;
};

SmallWorld small_world() {
  formats::Region region;
  region.id = kRegionId;
  region.name = "Seed";
  region.land_height_table.fill(10.0f);
  region.section_mask = formats::Region::kSceneBit;
  region.scene_desc = formats::SceneDesc{{formats::SceneType{0, {0x12000001}}}};
  formats::TerrainType type;
  type.name = "Flat";
  type.scene_type_indices = {0};
  region.terrain_desc.terrain_types = {type};

  formats::Scene scene;
  scene.id = 0x12000001;
  formats::ObjectDesc bush;
  bush.object_id = 0x01000001;
  bush.frequency = 2.0f;
  bush.min_scale = 1.0f;
  bush.max_scale = 1.0f;
  scene.objects = {bush};

  write::GfxObjBuilder mesh(0x01000001);
  for (float x : {-0.25f, 0.25f}) {
    for (float y : {-0.25f, 0.25f}) mesh.add_vertex({x, y, 0.0f});
  }
  formats::CellLandblock block;
  block.id = 0xA9B4FFFF;
  return {write::encode_region(region), write::encode_scene(scene),
          write::encode_gfx_obj(mesh.build()), write::encode_cell_landblock(block)};
}

// A leaf of `entries` as the archive's root.
Bytes with_leaf(write::ArchiveImage& image, std::vector<dat::DatFileEntry> entries) {
  write::DirectoryNode leaf;
  leaf.entry_count = static_cast<std::uint32_t>(entries.size());
  leaf.entries = std::move(entries);
  image.header().root_offset = image.append_node(leaf);
  return image.finish();
}

// Archives whose entries share and loop their chains: one block pointing at itself, a chain that
// loops back into itself, entries starting inside another's chain, a loop of scattered blocks
// read from many of its blocks, and a compressed record behind a loop.
void add_looping_archives(Corpus& corpus, const SmallWorld& small) {
  const auto entry = [](std::uint32_t id, std::uint32_t offset, std::uint32_t size,
                        std::uint32_t flags = 0) {
    return dat::DatFileEntry{flags, id, offset, size, 0, 0};
  };
  {
    write::ArchiveImage image(5);
    const Bytes payload = {0x41};
    const std::uint32_t loop = image.append_block(0, payload);
    image.patch_u32(loop, loop);
    corpus.add("archive",
               with_leaf(image, {entry(0x0A000001, loop, 1), entry(0x0A000002, loop, 3000),
                                 entry(0x0A000003, loop, 8000, 1)}));
  }
  {
    // 0 -> 1 -> 2 -> 3 -> 1 -> ...; the second entry starts at block 2, the third asks for less
    // than a lap.
    write::ArchiveImage image(16);
    const std::uint32_t first = image.append_chain(Bytes(4 * 12, 0x33));
    image.patch_u32(image.chain_block(first, 3), image.chain_block(first, 1));
    corpus.add("archive", with_leaf(image, {entry(0x0B000001, first, 500),
                                            entry(0x0B000002, image.chain_block(first, 2), 700),
                                            entry(0x0B000003, first, 30)}));
  }
  {
    // The region, stored compressed, in a chain whose last block points back at its first: read
    // in full it ends before the loop; a second entry asks for more and goes round.
    write::ArchiveImage image(64);
    const Bytes packed = write::compress_lrs(small.region);
    const std::uint32_t first = image.append_chain(packed);
    const std::uint32_t blocks = (static_cast<std::uint32_t>(packed.size()) + 59) / 60;
    image.patch_u32(image.chain_block(first, blocks - 1), first);
    corpus.add(
        "archive",
        with_leaf(image,
                  {entry(kRegionId, first, static_cast<std::uint32_t>(packed.size()), 1),
                   entry(0x13000001, first, 3 * static_cast<std::uint32_t>(packed.size()), 1),
                   entry(0x13000002, image.chain_block(first, 1), 100)}));
  }
  {
    // 200 blocks of 8 bytes in one loop, linked in a scattered order; 40 ids start at different
    // blocks and ask for about two laps each.
    write::ArchiveImage image(8);
    std::vector<std::uint32_t> order;
    for (std::uint32_t k = 0; k < 200; ++k) {
      const Bytes payload = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k * 3), 0, 1};
      order.push_back(image.append_block(0, payload));
    }
    for (std::uint32_t k = 0; k < 200; ++k) {
      image.patch_u32(order[(k * 37) % 200], order[((k + 1) * 37) % 200]);
    }
    std::vector<dat::DatFileEntry> entries;
    for (std::uint32_t i = 0; i < 40; ++i) {
      entries.push_back(entry(0x0C000000 + i, order[(i * 11) % 200], 1500 + i * 13));
    }
    corpus.add("archive", with_leaf(image, std::move(entries)));
  }
}

void add_archives(Corpus& corpus, const SmallWorld& small) {
  const std::vector<write::ArchiveFile> files = {{kRegionId, small.region},
                                                 {0x12000001, small.scene, true},
                                                 {0x01000001, small.bush},
                                                 {0xA9B4FFFF, small.terrain, true}};
  for (std::uint32_t block_size : {16u, 64u, 256u, 1024u}) {
    corpus.add("archive", write::write_archive(files, block_size).bytes);
  }
  // Enough entries for a directory of two levels.
  std::vector<write::ArchiveFile> many;
  for (std::uint32_t i = 0; i < 130; ++i) {
    many.push_back({0x0A000000 + i * 7, Bytes(i % 5, static_cast<std::uint8_t>(i)), i % 3 == 0});
  }
  corpus.add("archive", write::write_archive(many, 64).bytes);
  corpus.add("archive", write::write_archive({}, 256).bytes);

  // A chain whose last block holds more than one payload, and a root that is its own child.
  write::ArchiveImage image(32);
  const Bytes long_data(100, 0x5A);
  const std::uint32_t data = image.append_block(0, long_data);
  write::DirectoryNode leaf;
  leaf.entry_count = 1;
  leaf.entries = {{0, 0x06000001, data, static_cast<std::uint32_t>(long_data.size()), 0, 0}};
  image.header().root_offset = image.append_node(leaf);
  corpus.add("archive", image.finish());

  write::ArchiveImage cyclic(256);
  write::DirectoryNode root;
  root.entry_count = 0;
  root.branches[0] = cyclic.next_offset();
  cyclic.header().root_offset = cyclic.append_node(root);
  corpus.add("archive", cyclic.finish());

  add_looping_archives(corpus, small);
}

// Bake inputs for a landblock of the demo world: the scenes and models of the portal archive,
// those up to `largest` bytes.
Bytes demo_bake_input(std::uint8_t options, std::uint16_t landblock,
                      const std::map<std::uint32_t, Bytes>& portal,
                      const std::map<std::uint32_t, Bytes>& cell, std::size_t largest) {
  static const Bytes kNone;
  const auto get = [](const std::map<std::uint32_t, Bytes>& files, std::uint32_t id) {
    auto it = files.find(id);
    return it == files.end() ? std::span<const std::uint8_t>(kNone) : std::span(it->second);
  };
  const std::uint32_t key = std::uint32_t{landblock} << 16;
  fuzz::BakeInputWriter input(options, landblock);
  input.part(get(portal, kRegionId));
  input.part(get(cell, key | 0xFFFF));
  input.part(get(cell, key | 0xFFFE));
  for (const auto& [id, bytes] : portal) {
    if (id != kRegionId && bytes.size() <= largest) input.file(id, bytes);
  }
  return input.bytes();
}

// Placements with every kind of value a line can hold: ordinary ones, zeros of both signs, the
// largest and smallest floats, NaN and the infinities, the largest integers.
std::vector<ostrevane::scenery::Placement> seed_placements() {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  std::vector<ostrevane::scenery::Placement> placements;
  for (std::uint32_t i = 0; i < 4; ++i) {
    placements.push_back({0x01000022 + i, 20.428402f + static_cast<float>(i), 100.679962f,
                          251.578308f, 0.593008f, 0.0f, 0.0f, 0.805196f, 0.783399f, i, 5, i});
  }
  placements.push_back(
      {0xFFFFFFFF, -0.0f, -1e-7f, std::numeric_limits<float>::max(),
       -std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
       std::numeric_limits<float>::quiet_NaN(), kInf, -kInf, 0xFFFFFFFF, 8, 0xFFFFFFFF});
  return placements;
}

// Placement lines alone and in pairs, the raw bytes of placements, and manifests of landblocks
// whose files hold such lines.
void add_diff_seeds(Corpus& corpus) {
  namespace bake_manifest = ostrevane::bake_manifest;
  namespace landblock_files = ostrevane::landblock_files;
  const std::vector<ostrevane::scenery::Placement> placements = seed_placements();
  std::vector<std::string> lines;
  for (const auto& p : placements) lines.push_back(landblock_files::placement_line(p));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    corpus.add("placement_line", lines[i]);
    corpus.add("placement_line", lines[i] + "\n" + lines[(i + 1) % lines.size()]);
    Bytes raw(sizeof placements[i]);
    std::memcpy(raw.data(), &placements[i], raw.size());
    corpus.add("placement_line", raw);
  }

  // The map: this bake's landblock file, then after a NUL byte the other bake's.
  std::string file;
  for (const std::string& line : lines) file += line + "\n";
  const std::string nul(1, '\0');
  corpus.add("map", file);
  corpus.add("map", file + nul + file);
  corpus.add("map", file + nul + lines[0] + "\n" + lines[0] + "\n");
  corpus.add("map", nul + file);
  corpus.add("map", lines[1] + "\nnot a line\n" + nul + lines[1]);

  // The server's requests: method, path and query on three lines.
  for (const char* request :
       {"GET\n/\n", "GET\n/assets/leaflet.js\n", "GET\n/assets/images/layers.png\n",
        "HEAD\n/tiles/density/5/17/31.png\n", "GET\n/tiles/drift/11/2047/0.png\n",
        "GET\n/api/world\n", "GET\n/api/landblock/0xA9B4\n", "GET\n/api/placement/A9B4/12\n",
        "GET\n/api/pick\nx=169.5&y=180.25&r=0.01", "GET\n/api/record/0x01000022\n",
        "GET\n/api/search\nq=A9B4%3A12", "GET\n/api/drift\n", "POST\n/api/world\n",
        "GET\n/assets/../../etc/passwd\n", "127.0.0.1:8080", "[::1]:0"}) {
    corpus.add("route", std::string(request));
  }

  std::vector<bake_manifest::ManifestRow> rows;
  for (std::uint16_t n = 0; n < 6; ++n) {
    const std::uint16_t id = static_cast<std::uint16_t>(0xA9B4 + n);
    const auto some = std::span(placements).first(n % placements.size());
    rows.push_back(bake_manifest::manifest_row(landblock_files::landblock_lines(id, some), some));
  }
  corpus.add("manifest",
             bake_manifest::format_manifest(bake_manifest::make_manifest({}, "system")));
  corpus.add("manifest",
             bake_manifest::format_manifest(bake_manifest::make_manifest(rows, "system")));
  corpus.add("manifest", bake_manifest::format_manifest(bake_manifest::make_manifest(
                             {rows.begin(), rows.begin() + 2}, "portable")));
  std::vector<bake_manifest::ManifestRow> extremes = {rows.front(), rows.back()};
  extremes.front().id = 0x0000;
  extremes.front().count = 4294967295u;
  extremes.back().id = 0xFFFF;
  corpus.add("manifest",
             bake_manifest::format_manifest(bake_manifest::make_manifest(extremes, "system")));
}

// Traces of the demo world: a vertex's steps, a building's, both maths' (which may part) and a
// trace with itself, alone and as pairs for the comparison (A, a NUL byte, B).
void add_trace_seeds(Corpus& corpus, const ostrevane::demo_world::DemoWorld& world) {
  namespace explain = ostrevane::explain;
  namespace bake = ostrevane::bake;
  namespace scenery = ostrevane::scenery;
  auto portal = dat::DatDatabase::open_memory(world.portal);
  auto cell = dat::DatDatabase::open_memory(world.cell);
  if (!portal || !cell) std::exit(1);
  auto region = bake::load_region(*portal);
  if (!region) std::exit(1);
  const auto text_of = [&](scenery::MathsChoice maths, const explain::TraceFilter& filter,
                           std::size_t limit) {
    const bake::BakeInputs inputs{.region = *region,
                                  .portal = *portal,
                                  .cell = *cell,
                                  .maths = scenery::maths_library(maths)};
    auto explained = explain::explain_landblock(inputs, 0xA9B4, filter);
    if (!explained) std::exit(1);
    std::string text;
    for (std::size_t i = 0; i < explained->steps.size() && i < limit; ++i) {
      text.append(explain::trace_json_line(explained->steps[i])).push_back('\n');
    }
    return text;
  };
  const explain::TraceFilter vertex{.vertex = std::pair{4u, 4u}, .object = {}};
  const std::string system = text_of(scenery::MathsChoice::kSystem, vertex, 200);
  const std::string portable = text_of(scenery::MathsChoice::kPortable, vertex, 200);
  const std::string whole = text_of(scenery::MathsChoice::kSystem, {}, 40);
  corpus.add("trace", system);
  corpus.add("trace", whole);
  corpus.add("trace", system + std::string(1, '\0') + portable);
  corpus.add("trace", whole + std::string(1, '\0') + whole);
  corpus.add("trace", whole + std::string(1, '\0') + whole.substr(0, whole.size() / 2));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-fuzz-corpus DIRECTORY\n");
    return 2;
  }
  Corpus corpus(argv[1]);
  fs::create_directories(argv[1]);

  const ostrevane::demo_world::DemoWorld world = ostrevane::demo_world::make_demo_world({});
  const auto portal = files_of(world.portal);
  const auto cell = files_of(world.cell);
  const SmallWorld small = small_world();

  // Records, a few of each kind, and their compressed forms.
  std::map<std::string, std::size_t> taken;
  const auto take = [&](const std::string& target, const Bytes& bytes, std::size_t limit) {
    if (taken[target]++ >= limit) return;
    corpus.add(target, bytes);
    if (taken["lrs"]++ < 40) corpus.add("lrs", write::compress_lrs(bytes));
  };
  for (const auto& [id, bytes] : portal) {
    switch (id >> 24) {
      case 0x01: take("gfx_obj", bytes, 12); break;
      case 0x02: take("setup_model", bytes, 12); break;
      case 0x13: take("region", bytes, 1); break;
      default: take("scene", bytes, 12); break;
    }
  }
  for (const auto& [id, bytes] : cell) {
    take((id & 0xFFFF) == 0xFFFF ? "cell_landblock" : "landblock_info", bytes, 16);
  }
  take("region", small.region, 2);
  take("scene", small.scene, 13);
  take("gfx_obj", small.bush, 13);
  take("cell_landblock", small.terrain, 17);

  // The small world at every vertex, and demo landblocks with and without buildings.
  for (const std::uint8_t options : {std::uint8_t{0}, std::uint8_t{1}}) {
    fuzz::BakeInputWriter input(options, 0xA9B4);
    input.part(small.region);
    input.part(small.terrain);
    input.part({});
    input.file(0x12000001, small.scene);
    input.file(0x01000001, small.bush);
    corpus.add("bake", input.bytes());
  }
  // Ids naming other entries' bytes: the region's scene and the bush each under a second id.
  {
    fuzz::BakeInputWriter input(0, 0xA9B4);
    input.part(small.region);
    input.part(small.terrain);
    input.part({});
    input.file(0x12000002, small.scene);
    input.shared_file(0x12000001, 0);
    input.file(0x01000002, small.bush);
    input.shared_file(0x01000001, 0);
    corpus.add("bake", input.bytes());
  }
  int with_buildings = 0;
  for (const auto& [id, bytes] : cell) {
    if ((id & 0xFFFF) != 0xFFFE || with_buildings >= 3) continue;
    dat::ByteCursor cursor(bytes);
    auto info = formats::LandblockInfo::unpack(cursor);
    if (!info || info->buildings.empty()) continue;
    // Small models only: the seeds stay a few kilobytes, quick to mutate.
    corpus.add("bake", demo_bake_input(static_cast<std::uint8_t>(with_buildings % 2),
                                       static_cast<std::uint16_t>(id >> 16), portal, cell, 2048));
    ++with_buildings;
  }
  corpus.add("bake", demo_bake_input(1, 0xA9B4, portal, cell, SIZE_MAX));

  add_archives(corpus, small);
  add_diff_seeds(corpus);
  add_trace_seeds(corpus, world);
  std::printf("make-fuzz-corpus: %zu seeds in %s\n", corpus.total(), argv[1]);
  return 0;
}
