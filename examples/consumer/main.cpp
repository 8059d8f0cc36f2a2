// bake-ring PORTAL CELL OUT: bakes the demo world's ring (the 13 x 13 landblocks around 0xA9B4)
// with the installed libraries into the directory OUT, one file per landblock and manifest.tsv,
// and prints the manifest's `all` row digests (the SHA-256 of every landblock file's digest, and
// of every landblock's placement bits) as "TEXT_DIGEST BITS_DIGEST". Exit status 1 with the error
// on standard error when the archives cannot be read or the files written.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "area/area.h"
#include "bake/landblock_bake.h"
#include "bake/open_world.h"
#include "bake_manifest/manifest.h"
#include "parallel_bake/area_bake.h"
#include "scenery/maths_library.h"

namespace {

int fail(const std::string& text) {
  std::fprintf(stderr, "bake-ring: %s", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bake-ring PORTAL CELL OUT\n");
    return 2;
  }
  namespace ov = ostrevane;
  auto world = ov::bake::open_world(argv[1], argv[2]);
  if (!world) return fail(world.error().report());

  const std::string out = argv[3];
  std::error_code error;
  std::filesystem::create_directories(out, error);
  if (error) return fail("cannot create " + out + ": " + error.message() + "\n");

  const std::vector<std::uint16_t> ids = ov::area::landblock_ids(ov::area::kRing);
  ov::parallel_bake::AreaBakeOptions options;
  options.jobs = 2;
  options.out_dir = out;
  ov::parallel_bake::CachePool caches;
  const ov::bake::BakeInputs inputs{world->region, world->portal, world->cell};
  auto baked = ov::parallel_bake::bake_area(inputs, ids, options, caches);
  if (!baked) return fail(baked.error().report());

  const ov::bake_manifest::Manifest manifest = ov::bake_manifest::make_manifest(
      std::move(baked->rows),
      std::string(ov::scenery::maths_name(ov::scenery::MathsChoice::kSystem)));
  if (auto written = ov::bake_manifest::write_manifest_file(out, manifest); !written) {
    return fail(written.error().report());
  }
  std::printf("%s %s\n", manifest.all_text_digest.c_str(), manifest.all_bits_digest.c_str());
  return 0;
}
