/*
 * Tests how the tools find their archives. The shared data directory is resolved from the
 * executable's location plus a relative path, with a fixed fallback. The candidate list holds the
 * variable's path first, then each of the two directories joined with the file name.
 */
#include "bake/archive_location.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ostrevane::bake {
namespace {

TEST(SharedDataDirBeside, FoundFromTheExecutablesPlaceOrFixed) {
  struct Case {
    std::optional<std::string> executable;
    const char* from_executable;
    const char* expected;
  };
  const char* kFixed = "/usr/local/share/ostrevane";
  // The relative path is normalized against the executable's directory. Any case that needs to
  // climb above the root, such as "/bin/tool" with "../../share", falls back to the fixed
  // directory. So do a bare name, an unknown executable and an empty relative path.
  const Case cases[] = {
      // An installed tree, wherever it lies.
      {"/usr/bin/ostrevane-scenery", "../share/ostrevane", "/usr/share/ostrevane"},
      {"/tmp/stage/usr/bin/tool", "../share/ostrevane", "/tmp/stage/usr/share/ostrevane"},
      {"/opt/o/bin/tool", "./../share//ostrevane/", "/opt/o/share/ostrevane"},
      {"/opt/o/lib/x/tool", "../../share/ostrevane", "/opt/o/share/ostrevane"},
      {"/bin/tool", "../share/ostrevane", "/share/ostrevane"},
      {"/opt/o/tool", "share/ostrevane", "/opt/o/share/ostrevane"},
      // Nothing to find it from, or nowhere to go: the fixed directory.
      {"/opt/o/bin/tool", "", kFixed},
      {std::nullopt, "../share/ostrevane", kFixed},
      {"tool", "../share/ostrevane", kFixed},
      {"/tool", "../share/ostrevane", kFixed},
      {"/bin/tool", "../../share/ostrevane", kFixed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shared_data_dir_beside(c.executable, c.from_executable, kFixed), c.expected)
        << c.executable.value_or("(unknown)") << " + " << c.from_executable;
  }
}

TEST(ArchiveCandidates, VariableThenBothLocationsAnEmptyOneLeftOut) {
  const Candidates both =
      archive_candidates("/x/p.dat", kPortalFileName, {"/project/data", "/usr/share/ostrevane"});
  EXPECT_EQ(both.file_name, kPortalFileName);
  EXPECT_EQ(both.paths[0], "/x/p.dat");
  EXPECT_EQ(both.paths[1], "/project/data/client_portal.dat");
  EXPECT_EQ(both.paths[2], "/usr/share/ostrevane/client_portal.dat");

  // An unset variable or an empty directory leaves that candidate empty rather than producing a
  // path.
  const Candidates no_project =
      archive_candidates(std::nullopt, kCellFileName, {"", "/usr/share/ostrevane"});
  EXPECT_EQ(no_project.paths[0], std::nullopt);
  EXPECT_EQ(no_project.paths[1], std::nullopt);
  EXPECT_EQ(no_project.paths[2], "/usr/share/ostrevane/client_cell_1.dat");
}

}  // namespace
}  // namespace ostrevane::bake
