// Archives whose entries name the same bytes under many ids: the caches fetch and parse each
// distinct record once, whatever the number of ids, and log what they could not read.
#include <gtest/gtest.h>

#include <vector>

#include "bake/landblock_bake.h"
#include "bake/mesh_cache.h"
#include "bake/scene_cache.h"
#include "bake/skip_log.h"
#include "demo_world/demo_world.h"
#include "formats/region.h"
#include "formats/scene.h"
#include "formats/setup_model.h"
#include "test_support.h"
#include "write/archive_writer.h"
#include "write/gfx_obj_encoder.h"
#include "write/model_builders.h"
#include "write/scene_encoder.h"
#include "write/setup_model_encoder.h"

namespace ostrevane::bake {
namespace {

constexpr std::uint32_t kScene = 0x12000000;
constexpr std::uint32_t kGfx = 0x01000000;
constexpr std::uint32_t kSetup = 0x02000000;
constexpr int kIds = 1000;

std::vector<std::uint8_t> scene_bytes(std::size_t objects) {
  formats::Scene scene;
  scene.id = kScene;
  scene.objects.resize(objects);
  return write::encode_scene(scene);
}

std::vector<std::uint8_t> gfx_bytes(int vertices) {
  write::GfxObjBuilder builder(kGfx);
  for (int i = 0; i < vertices; ++i) builder.add_vertex({static_cast<float>(i), 1, 2});
  return write::encode_gfx_obj(builder.build());
}

std::vector<std::uint8_t> setup_bytes(std::vector<std::uint32_t> parts) {
  formats::SetupModel model;
  model.id = kSetup;
  model.parts = std::move(parts);
  return write::encode_setup_model(model);
}

class SharedBytes : public ::testing::Test {
 protected:
  dat::DatDatabase open(std::vector<write::ArchiveFile> files) {
    auto archive =
        dat::DatDatabase::open(dir_.write("portal.dat", write::write_archive(files).bytes));
    EXPECT_TRUE(archive) << archive.error().display();
    return std::move(*archive);
  }

  // `count` ids from `first` on, each naming the bytes of `owner`.
  static void add_sharing(std::vector<write::ArchiveFile>& files, std::uint32_t first, int count,
                          std::uint32_t owner) {
    for (int i = 0; i < count; ++i) {
      write::ArchiveFile file;
      file.id = first + static_cast<std::uint32_t>(i);
      file.shares_bytes_of = owner;
      files.push_back(std::move(file));
    }
  }

  testing::TempDir dir_;
};

TEST_F(SharedBytes, ManySceneIdsOneParse) {
  std::vector<write::ArchiveFile> files = {{kScene, scene_bytes(50)}};
  add_sharing(files, kScene + 1, kIds, kScene);
  const dat::DatDatabase portal = open(std::move(files));
  ASSERT_EQ(portal.find(kScene + 1)->offset, portal.find(kScene)->offset);

  SkipLog skipped;
  SceneCache cache(&skipped);
  const std::vector<formats::ObjectDesc>* first = cache.lookup(portal, kScene);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->size(), 50u);
  for (int i = 1; i <= kIds; ++i) {
    ASSERT_EQ(cache.lookup(portal, kScene + static_cast<std::uint32_t>(i)), first);
  }
  EXPECT_EQ(cache.records_read(), 1u);
  EXPECT_TRUE(skipped.records().empty());
}

TEST_F(SharedBytes, UnreadableSharedSceneIsLoggedForEveryId) {
  std::vector<write::ArchiveFile> files = {{kScene, {0xFF, 0xFF}}};  // does not parse
  add_sharing(files, kScene + 1, 3, kScene);
  const dat::DatDatabase portal = open(std::move(files));
  SkipLog skipped;
  SceneCache cache(&skipped);
  for (std::uint32_t id = kScene; id <= kScene + 3; ++id)
    EXPECT_EQ(cache.lookup(portal, id), nullptr);
  EXPECT_EQ(cache.lookup(portal, 0x12FFFFFF), nullptr);  // not in the archive
  EXPECT_EQ(cache.records_read(), 1u);
  ASSERT_EQ(skipped.count(RecordKind::kScene), 5u);
  EXPECT_EQ(skipped.records().at({RecordKind::kScene, kScene + 2}),
            "does not parse: failed to fill whole buffer");
  EXPECT_EQ(skipped.records().at({RecordKind::kScene, 0x12FFFFFF}),
            "File ID 0x12FFFFFF not found in provider");
}

// Setup models listing many part ids that all name one graphics object's bytes: the object is
// parsed once for all of them, and each setup's mesh holds its vertices once.
TEST_F(SharedBytes, SetupPartsNamingTheSameBytes) {
  constexpr int kVertices = 300;
  constexpr int kSetups = 40;
  std::vector<std::uint32_t> parts;
  for (int i = 0; i < kIds; ++i) parts.push_back(kGfx + 1 + static_cast<std::uint32_t>(i));
  std::vector<write::ArchiveFile> files = {{kGfx, gfx_bytes(kVertices)}};
  add_sharing(files, kGfx + 1, kIds, kGfx);
  for (int s = 0; s < kSetups; ++s)
    files.push_back({kSetup + static_cast<std::uint32_t>(s), setup_bytes(parts)});
  const dat::DatDatabase portal = open(std::move(files));

  MeshCache cache;
  for (int s = 0; s < kSetups; ++s) {
    const scenery::FootprintMesh* mesh =
        cache.lookup(portal, kSetup + static_cast<std::uint32_t>(s));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertices().size(), static_cast<std::size_t>(kVertices));
  }
  EXPECT_EQ(cache.records_read(), static_cast<std::size_t>(kSetups) + 1);
  // A part id used directly as a graphics object shares the same parse.
  const scenery::FootprintMesh* direct = cache.lookup(portal, kGfx + 7);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(direct->vertices().size(), static_cast<std::size_t>(kVertices));
  EXPECT_EQ(cache.records_read(), static_cast<std::size_t>(kSetups) + 1);
}

// The same bytes read as a setup model and as a graphics object are two different records.
TEST_F(SharedBytes, KindDecidesHowSharedBytesParse) {
  std::vector<write::ArchiveFile> files = {{kGfx, gfx_bytes(4)}};
  add_sharing(files, kSetup, 1, kGfx);
  const dat::DatDatabase portal = open(std::move(files));
  SkipLog skipped;
  MeshCache cache(&skipped);
  EXPECT_NE(cache.lookup(portal, kGfx), nullptr);
  EXPECT_EQ(cache.lookup(portal, kSetup), nullptr);  // a graphics object does not read as a setup
  EXPECT_EQ(skipped.count(RecordKind::kModel), 1u);
  EXPECT_TRUE(skipped.records().at({RecordKind::kModel, kSetup}).starts_with("does not parse: "));
}

}  // namespace
}  // namespace ostrevane::bake

namespace ostrevane::bake {
namespace {

// 300 landblocks whose terrain entries all name one compressed blob: the caches fetch and
// decompress it once, and every landblock bakes as it does with fresh caches.
TEST(SharedTerrain, OneCompressedBlobIsDecompressedOnce) {
  const demo_world::DemoWorld world = demo_world::make_demo_world({});
  testing::TempDir dir;
  auto demo_portal = dat::DatDatabase::open(dir.write("portal.dat", world.portal));
  auto demo_cell = dat::DatDatabase::open(dir.write("demo_cell.dat", world.cell));
  ASSERT_TRUE(demo_portal && demo_cell);
  auto terrain = demo_cell->get_file(0xA9B4FFFF);
  auto region_bytes = demo_portal->get_file(0x13000000);
  ASSERT_TRUE(terrain && region_bytes);
  dat::ByteCursor cursor(*region_bytes);
  auto region = formats::Region::unpack(cursor);
  ASSERT_TRUE(region);

  constexpr std::uint32_t kOwner = 0xA9B4FFFF;
  std::vector<write::ArchiveFile> files;
  files.push_back({.id = kOwner, .bytes = *terrain, .compress = true});
  std::vector<std::uint16_t> ids = {0xA9B4};
  for (std::uint16_t id = 0x0100; ids.size() < 300; ++id) {
    ids.push_back(id);
    write::ArchiveFile file;
    file.id = std::uint32_t{id} << 16 | 0xFFFF;
    file.shares_bytes_of = kOwner;
    files.push_back(std::move(file));
  }
  auto cell = dat::DatDatabase::open(dir.write("cell.dat", write::write_archive(files).bytes));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(cell->find(kOwner)->compressed());
  ASSERT_EQ(cell->find(0x0100FFFF)->offset, cell->find(kOwner)->offset);

  // Every landblock's terrain through one set of caches; a sample of them baked as well, each
  // against a bake with fresh caches (a bake of each of the 300 twice takes a minute here).
  const BakeInputs inputs{*region, *demo_portal, *cell};
  BakeCaches shared;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::uint16_t id = ids[i];
    if (i % 30 != 0 && i + 1 != ids.size()) {
      EXPECT_TRUE(fetch_terrain(inputs, shared, id)) << std::hex << id;
      continue;
    }
    BakeCaches fresh;
    const std::vector<scenery::Placement> expected =
        bake_landblock_from_archives(inputs, fresh, id);
    ASSERT_FALSE(expected.empty()) << std::hex << id;
    EXPECT_EQ(bake_landblock_from_archives(inputs, shared, id), expected) << std::hex << id;
  }
  EXPECT_EQ(shared.terrain_bytes.archive_fetches(), 1u);
  EXPECT_EQ(shared.skipped.count(RecordKind::kLandblock), 0u);
}

}  // namespace
}  // namespace ostrevane::bake
