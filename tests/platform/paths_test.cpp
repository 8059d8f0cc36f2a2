/*
 * Checks the pure string rules of join_path and parent_path, then create_directories on real
 * paths. The expected results are written out as tables for each case. The Windows and POSIX
 * branches differ only in whether a backslash separates components.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "platform/file_system.h"
#include "platform/temporary_directory.h"

namespace ostrevane::platform {
namespace {

namespace fs = std::filesystem;

TEST(Paths, JoinAndParent) {
  struct Join {
    const char* directory;
    const char* name;
    const char* joined;
  };
  const Join joins[] = {
      {"out", "x.jsonl", "out/x.jsonl"},
      {"out/", "x.jsonl", "out/x.jsonl"},
      {"", "x.jsonl", "x.jsonl"},
      {"/", "x.jsonl", "/x.jsonl"},
      {"a/b", "c", "a/b/c"},
  };
  // A separator is added only when the directory is non-empty and does not already end in one:
  // "out/" gives "out/x.jsonl", and "" gives the bare name.
  for (const Join& j : joins) EXPECT_EQ(join_path(j.directory, j.name), j.joined) << j.directory;

  struct Parent {
    const char* path;
    std::optional<std::string> parent;
  };
  // Trailing separators are dropped before the last component is removed, so "a/b/" gives "a" and
  // "a//" gives "". An empty string means no directory part, while nullopt is kept for roots such
  // as "/" and "//", which have no parent.
  const Parent parents[] = {
      {"out.svg", ""},   {"maps/out.svg", "maps"}, {"a/b/c", "a/b"},     {"a/b/", "a"},
      {"/out.svg", "/"}, {"/", std::nullopt},      {"//", std::nullopt}, {"a//", ""},
  };
  for (const Parent& p : parents) EXPECT_EQ(parent_path(p.path), p.parent) << p.path;
#ifdef _WIN32
  EXPECT_EQ(join_path("out\\", "x"), "out\\x");
  EXPECT_EQ(parent_path("maps\\out.svg"), "maps");
#else
  // A backslash is a character of a name here.
  EXPECT_EQ(join_path("out\\", "x"), "out\\/x");
  EXPECT_EQ(parent_path("maps\\out.svg"), "");
#endif
}

TEST(Paths, CreateDirectoriesMakesTheMissingParents) {
  auto made = TemporaryDirectory::create("ostrevane-paths-");
  ASSERT_TRUE(made) << made.error().message();
  const std::string root = made->utf8();
  std::ofstream(made->path() / "file") << "x";

  struct Case {
    std::string path;
    std::errc error;  // {} for success
  };
  // The cases run in order: the second relies on the first having made a/b/c, and the last three
  // rely on the plain file written above blocking the path.
  const Case cases[] = {
      {join_path(root, "a/b/c"), {}},
      {join_path(root, "a/b/c"), {}},  // there already
      {join_path(root, "a/b/c/"), {}},
      {join_path(root, "a/d//e"), {}},
      {root, {}},
      {"", {}},
      {join_path(root, "file"), std::errc::file_exists},
      {join_path(root, "file/below"), std::errc::not_a_directory},
      {join_path(root, "file/below/deeper"), std::errc::not_a_directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto created = create_directories(c.path);
    if (c.error == std::errc{}) {
      EXPECT_TRUE(created) << created.error().message();
      // An empty path succeeds but names nothing to check.
      if (!c.path.empty()) {
        EXPECT_TRUE(platform::is_directory(path_from_utf8(c.path)));
      }
    } else {
      ASSERT_FALSE(created);
      EXPECT_EQ(created.error(), c.error) << created.error().message();
    }
  }
  // The doubled separator in "a/d//e" must still leave e nested directly under d.
  EXPECT_TRUE(platform::is_directory(made->path() / "a" / "d" / "e"));
}

}  // namespace
}  // namespace ostrevane::platform
