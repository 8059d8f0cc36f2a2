// What ostrevane-scenery bake leaves in --out when it is interrupted, fails, meets another bake,
// an earlier bake, links or files that are not a bake's: run as a process on the demo world.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "apps/run_process.h"
#include "bake_manifest/manifest.h"
#include "bake_manifest/provenance.h"
#include "demo_world/demo_world.h"
#include "digest/sha256.h"
#include "landblock_files/landblock_file.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace ostrevane {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every entry of the directory by name, with the bytes of regular files.
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    found[entry.path().filename().string()] =
        entry.is_regular_file() ? slurp(entry.path()) : "(not a file)";
  }
  return found;
}

constexpr const char* kLock = ".ostrevane-bake.lock";

// Standard error from its "Error: " report on, past the line naming the archives.
std::string error_report(const ProcessResult& result) {
  const std::size_t at = result.err.find("Error: ");
  return at == std::string::npos ? result.err : result.err.substr(at);
}

class BakeOutput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    const demo_world::DemoWorld world = demo_world::make_demo_world({});
    dir_->write("client_portal.dat", world.portal);
    dir_->write("client_cell_1.dat", world.cell);
  }
  static void TearDownTestSuite() { delete dir_; }

  static std::string cell() { return (dir_->path() / "client_cell_1.dat").string(); }

  static std::vector<std::string> bake_args(const fs::path& out, const std::string& area,
                                            std::vector<std::string> more = {}) {
    std::vector<std::string> args = {
        "bake",       "--portal", (dir_->path() / "client_portal.dat").string(),
        "--cell",     cell(),     "--out",
        out.string(), "--area",   area};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  static ProcessResult bake(const fs::path& out, const std::string& area,
                            std::vector<std::string> more = {}) {
    return testing::run_process(OSTREVANE_SCENERY_TOOL, bake_args(out, area, std::move(more)), {},
                                ".", 120000);
  }

  static testing::TempDir* dir_;
  testing::TempDir out_;
};

testing::TempDir* BakeOutput::dir_ = nullptr;

constexpr const char* kRing = "0xA3AE:0xAFBA";
constexpr const char* kNine = "0xA9B4:0xABB6";
constexpr const char* kTwo = "0xA9B4:0xA9B5";

TEST_F(BakeOutput, AfterABakeTheDirectoryHoldsExactlyThatBake) {
  const fs::path out = out_.path() / "out";
  const fs::path two = out_.path() / "two";
  ASSERT_EQ(bake(out, kNine).exit_status, 0);
  EXPECT_EQ(contents(out).size(), 9u + 1u);  // landblocks and manifest: the lock went with the bake
  ASSERT_EQ(bake(two, kTwo).exit_status, 0);
  // Nine, then two into the same directory: the same as two alone.
  const ProcessResult again = bake(out, kTwo);
  ASSERT_EQ(again.exit_status, 0) << again.err;
  EXPECT_EQ(contents(out), contents(two));
  auto manifest = bake_manifest::read_manifest_file(out.string());
  ASSERT_TRUE(manifest && manifest->manifest);
  EXPECT_EQ(manifest->manifest->landblocks.size(), 2u);
}

TEST_F(BakeOutput, ForeignDirectoriesAreRefusedAndABakesOwnEntriesOnlyAreTouched) {
  const fs::path out = out_.path() / "out";
  fs::create_directories(out);
  std::ofstream(out / "notes.txt") << "mine";
  ProcessResult result = bake(out, kTwo);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(error_report(result),
            "Error: " + out.string() +
                " holds entries that no bake wrote (notes.txt); give --out an empty "
                "or new directory, or one a bake wrote\n");
  EXPECT_EQ(contents(out), (std::map<std::string, std::string>{{"notes.txt", "mine"}}));

  // A bake's directory where someone left a note: the note stays, the bake goes on.
  const fs::path ours = out_.path() / "ours";
  ASSERT_EQ(bake(ours, kNine).exit_status, 0);
  std::ofstream(ours / "notes.txt") << "mine";
  result = bake(ours, kTwo);
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(slurp(ours / "notes.txt"), "mine");
  EXPECT_EQ(contents(ours).size(), 2u + 2u);  // the landblocks, the manifest and the note
}

TEST_F(BakeOutput, LinksInTheDirectoryAreReplacedNeverWrittenThrough) {
  // A reference bake, and a copy of it made of hard links, as `cp -al` makes one.
  const fs::path ref = out_.path() / "ref";
  ASSERT_EQ(bake(ref, kNine).exit_status, 0);
  const auto ref_before = contents(ref);
  const fs::path copy = out_.path() / "copy";
  fs::create_directories(copy);
  for (const auto& [name, bytes] : ref_before) fs::create_hard_link(ref / name, copy / name);
  // A stale link to the archive being read, where a landblock file goes.
  const std::string archive = slurp(cell());
  const std::string linked = landblock_files::landblock_file_name(0xA9B4);
  fs::remove(copy / linked);
  fs::create_symlink(cell(), copy / linked);

  // Another maths changes some files: written beside and renamed, never through the links.
  const ProcessResult result = bake(copy, kNine, {"--maths", "portable"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(contents(ref), ref_before);
  EXPECT_EQ(slurp(cell()), archive);
  EXPECT_FALSE(fs::is_symlink(copy / linked));
  EXPECT_NE(slurp(copy / "manifest.tsv"), ref_before.at("manifest.tsv"));
}

TEST_F(BakeOutput, ASecondBakeIsRefusedWhileOneHoldsTheDirectory) {
  const fs::path out = out_.path() / "out";
  fs::create_directories(out);
  {
    auto held = platform::FileLock::try_lock(out / kLock);
    ASSERT_TRUE(held) << held.error().message();
    const ProcessResult result = bake(out, kTwo);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(error_report(result), "Error: " + out.string() +
                                        " is being written by another bake (lock " +
                                        (out / kLock).string() + ")\n");
    EXPECT_EQ(contents(out).size(), 1u);  // the lock alone: nothing written
  }

  // Two at once: each finishes whole or is refused, and what is left is one whole bake.
  const fs::path ref = out_.path() / "ref";
  ASSERT_EQ(bake(ref, kRing).exit_status, 0);
  ProcessResult results[2];
  {
    std::jthread first([&] { results[0] = bake(out, kRing, {"--jobs", "1"}); });
    std::jthread second([&] { results[1] = bake(out, kRing, {"--jobs", "1"}); });
  }
  int succeeded = 0;
  for (const ProcessResult& result : results) {
    if (result.exit_status == 0) {
      ++succeeded;
    } else {
      EXPECT_EQ(result.exit_status, 1);
      EXPECT_NE(result.err.find(" is being written by another bake (lock "), std::string::npos)
          << result.err;
    }
  }
  EXPECT_GE(succeeded, 1);
  EXPECT_EQ(contents(out), contents(ref));
}

TEST_F(BakeOutput, AFileSizeLimitIsAWriteErrorNamingTheFile) {
  const fs::path out = out_.path() / "out";
  testing::RunOptions options;
  options.timeout_ms = 120000;
  options.file_size_limit = 4096;  // below most landblock files of the ring
  const ProcessResult result =
      testing::run_process_with(OSTREVANE_SCENERY_TOOL, bake_args(out, kRing), {}, options);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(error_report(result).starts_with("Error: write " + out.string() + "/0x"))
      << result.err;
  EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
  // No manifest, and nothing half-written under a landblock's name.
  EXPECT_FALSE(fs::exists(out / "manifest.tsv"));
  for (const auto& [name, bytes] : contents(out)) {
    EXPECT_TRUE(name == kLock || landblock_files::landblock_of_file_name(name)) << name;
    if (landblock_files::landblock_of_file_name(name)) {
      EXPECT_TRUE(bytes.empty() || bytes.ends_with("}\n")) << name;
    }
  }
}

TEST_F(BakeOutput, AnInterruptedBakeLeavesNoManifestAndNoFileThatLooksWholeButIsNot) {
  const std::string area = "0x9090:0xBFBF";  // 2304 landblocks around the ring
  const fs::path ref = out_.path() / "ref";
  ASSERT_EQ(bake(ref, area).exit_status, 0);
  const auto whole = contents(ref);

  // The directory holds an earlier bake; a new bake is interrupted once it has written files.
  const fs::path out = out_.path() / "out";
  ASSERT_EQ(bake(out, kNine).exit_status, 0);
  testing::RunOptions options;
  options.timeout_ms = 120000;
  options.signal = SIGINT;
  std::size_t seen = 0;
  options.ready_for_signal = [&] {
    // Landblocks of the new area are written that the earlier bake (0xA9B4:0xABB6) did not.
    seen = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
      const auto id = landblock_files::landblock_of_file_name(entry.path().filename().string());
      seen += id && (*id >> 8) < 0xA9;
    }
    return seen >= 8;
  };
  const ProcessResult result = testing::run_process_with(
      OSTREVANE_SCENERY_TOOL, bake_args(out, area, {"--jobs", "2"}), {}, options);
  ASSERT_EQ(result.signal, SIGINT) << "the bake ended before it was interrupted: " << result.err;

  EXPECT_FALSE(fs::exists(out / "manifest.tsv"));
  std::size_t landblocks = 0;
  for (const auto& [name, bytes] : contents(out)) {
    if (landblock_files::landblock_of_file_name(name)) {
      ++landblocks;
      ASSERT_TRUE(whole.contains(name)) << name << " is not of the new area";
      EXPECT_EQ(bytes, whole.at(name)) << name << " is not whole";
    } else {
      // Hidden: the lock, or a temporary file the interrupted write left.
      EXPECT_TRUE(name == kLock || platform::name_of_temporary(name)) << name;
    }
  }
  EXPECT_GE(landblocks, 8u);
  EXPECT_LT(landblocks, whole.size() - 2);

  // Baked again, it is whole: the temporaries are gone.
  ASSERT_EQ(bake(out, area).exit_status, 0);
  EXPECT_EQ(contents(out), whole);
}

TEST_F(BakeOutput, TheManifestSaysWhereTheBakeCameFrom) {
  const std::string portal = (dir_->path() / "client_portal.dat").string();
  const auto archive_digest = [](const std::string& path) {
    return digest::to_hex(digest::sha256(slurp(path)));
  };
  for (const char* floats : {"six", "exact"}) {
    SCOPED_TRACE(floats);
    const fs::path out = out_.path() / floats;
    const ProcessResult result = bake(out, kTwo, {"--floats", floats});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    auto file = bake_manifest::read_manifest_file(out.string());
    ASSERT_TRUE(file && file->manifest) << slurp(out / "manifest.tsv");
    const bake_manifest::Manifest& manifest = *file->manifest;
    std::vector<std::string> keys;
    for (const auto& field : manifest.provenance) keys.push_back(field.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"tool_version", "portal_path", "portal_size",
                                              "portal_sha256", "cell_path", "cell_size",
                                              "cell_sha256", "os", "arch", "compiler", "c_library",
                                              "cpu_maths_features", "floats"}));
    const auto field = [&](std::string_view key) {
      const std::string* value = bake_manifest::find_field(manifest, key);
      return value ? *value : "(missing)";
    };
    EXPECT_EQ(field("portal_path"), portal);
    EXPECT_EQ(field("portal_size"), std::to_string(fs::file_size(portal)));
    EXPECT_EQ(field("portal_sha256"), archive_digest(portal));
    EXPECT_EQ(field("cell_path"), cell());
    EXPECT_EQ(field("cell_size"), std::to_string(fs::file_size(cell())));
    EXPECT_EQ(field("cell_sha256"), archive_digest(cell()));
    EXPECT_EQ(field("os"), "linux");
    EXPECT_EQ(field("cpu_maths_features"), bake_manifest::cpu_maths_features());
    EXPECT_EQ(field("floats"), floats);
    for (const char* key : {"tool_version", "arch", "compiler", "c_library"}) {
      EXPECT_NE(field(key), "(missing)");
      EXPECT_NE(field(key), "unknown") << key;
    }
  }
  // The bits digests do not depend on the float form; the text digests do.
  auto six = bake_manifest::read_manifest_file((out_.path() / "six").string());
  auto exact = bake_manifest::read_manifest_file((out_.path() / "exact").string());
  ASSERT_TRUE(six && six->manifest && exact && exact->manifest);
  EXPECT_EQ(six->manifest->all_bits_digest, exact->manifest->all_bits_digest);
  EXPECT_NE(six->manifest->all_text_digest, exact->manifest->all_text_digest);
}

}  // namespace
}  // namespace ostrevane
