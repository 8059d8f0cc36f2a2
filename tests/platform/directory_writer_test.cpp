/*
 * Tests DirectoryWriter, which is opened once on a directory and then writes named files into it
 * through write_file. Each test gets a fresh TemporaryDirectory from the fixture and inspects the
 * results with slurp and names_in. The tests show that a write replaces a file whole and leaves no
 * temporary beside it, and that open fails with the cause when the path is not a directory.
 * Several threads may write through one writer at once. On non-Windows systems, writes go into the
 * directory that was opened, not whatever its path names later, and replace links instead of
 * writing through them.
 */
#include "platform/directory_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/temporary_directory.h"

namespace ostrevane::platform {
namespace {

namespace fs = std::filesystem;

// Views the characters as bytes without copying; the span is valid only while the text's storage
// lives.
std::span<const std::byte> bytes_of(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

// Reads the whole file in binary mode, so bytes come back exactly as written; a file that cannot
// be opened gives an empty string.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sorted, so the comparisons with expected vectors do not depend on the file system's listing
// order.
std::vector<std::string> names_in(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The TemporaryDirectory is held in an optional because it is made in SetUp, where failure is
// reported with ASSERT, and can only be moved in; it and everything inside go away with the
// fixture.
class DirectoryWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = TemporaryDirectory::create("ostrevane-directory-writer-");
    ASSERT_TRUE(made) << made.error().message();
    temporary_.emplace(std::move(*made));
    dir_ = temporary_->path();
  }

  std::optional<TemporaryDirectory> temporary_;
  fs::path dir_;
};

// Writing a twice, shorter the second time, shows the new content replaces the old entirely rather
// than overwriting its start.
TEST_F(DirectoryWriterTest, WritesAndReplacesFilesWholeLeavingNothingBeside) {
  auto writer = DirectoryWriter::open(dir_);
  ASSERT_TRUE(writer) << writer.error().message();
  ASSERT_TRUE(writer->write_file("a", bytes_of("first, longer\n"), fs::perms{0644}));
  ASSERT_TRUE(writer->write_file("a", bytes_of("second"), fs::perms{0644}));
  ASSERT_TRUE(writer->write_file("empty", {}, fs::perms{0644}));
  EXPECT_EQ(slurp(dir_ / "a"), "second");
  EXPECT_EQ(fs::file_size(dir_ / "empty"), 0u);
  // A name that is a directory fails, and leaves no temporary file.
  fs::create_directory(dir_ / "directory");
  auto written = writer->write_file("directory", bytes_of("x"), fs::perms{0644});
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), std::errc::is_a_directory) << written.error().message();
  // Only these three names: the failed write left no hidden temporary behind.
  EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"a", "directory", "empty"}));
  // Moved, the writer still writes; moved from, it is only destroyed.
  DirectoryWriter moved = std::move(*writer);
  ASSERT_TRUE(moved.write_file("b", bytes_of("b"), fs::perms{0644}));
  EXPECT_EQ(slurp(dir_ / "b"), "b");
}

TEST_F(DirectoryWriterTest, OpeningNeedsADirectory) {
  std::ofstream(dir_ / "file") << "x";
  const struct {
    const char* name;
    std::errc error;
  } cases[] = {
      {"file", std::errc::not_a_directory},
      {"missing", std::errc::no_such_file_or_directory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto writer = DirectoryWriter::open(dir_ / c.name);
    ASSERT_FALSE(writer);
    EXPECT_EQ(writer.error(), c.error) << writer.error().message();
  }
}

// Four threads each write 50 distinct names through the same writer. The jthreads join when the
// inner scope ends, so the listing sees all 200 files, each holding its own name, which shows no
// write was lost or mixed with another.
TEST_F(DirectoryWriterTest, ThreadsWriteThroughOneWriterAtOnce) {
  auto writer = DirectoryWriter::open(dir_);
  ASSERT_TRUE(writer);
  constexpr int kThreads = 4;
  constexpr int kFiles = 50;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&writer, t] {
        for (int f = 0; f < kFiles; ++f) {
          const std::string name = std::to_string(t) + "-" + std::to_string(f);
          EXPECT_TRUE(writer->write_file(name, bytes_of(name), fs::perms{0644}));
        }
      });
    }
  }
  const std::vector<std::string> names = names_in(dir_);
  ASSERT_EQ(names.size(), std::size_t{kThreads * kFiles});
  for (const std::string& name : names) EXPECT_EQ(slurp(dir_ / name), name);
}

#ifndef _WIN32
// Renaming out after opening and making a new out shows the writer keeps the directory itself:
// each file lands in moved, and the new out stays empty. symbolic and hard already lead to
// precious; after the writes they are plain files of their own, and precious keeps its bytes.
TEST_F(DirectoryWriterTest, WritesIntoTheDirectoryItOpenedAndReplacesLinks) {
  fs::create_directory(dir_ / "out");
  auto writer = DirectoryWriter::open(dir_ / "out");
  ASSERT_TRUE(writer);
  // The directory's path now names another directory: the files still go to the one opened.
  fs::rename(dir_ / "out", dir_ / "moved");
  fs::create_directory(dir_ / "out");
  std::ofstream(dir_ / "precious") << "precious";
  fs::create_symlink(dir_ / "precious", dir_ / "moved" / "symbolic");
  fs::create_hard_link(dir_ / "precious", dir_ / "moved" / "hard");
  for (const char* name : {"new", "symbolic", "hard"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(writer->write_file(name, bytes_of(name), fs::perms{0644}));
    EXPECT_EQ(slurp(dir_ / "moved" / name), name);
    EXPECT_FALSE(fs::is_symlink(dir_ / "moved" / name));
  }
  EXPECT_EQ(slurp(dir_ / "precious"), "precious");
  EXPECT_TRUE(names_in(dir_ / "out").empty());
  EXPECT_EQ(names_in(dir_ / "moved"), (std::vector<std::string>{"hard", "new", "symbolic"}));
}
#endif

}  // namespace
}  // namespace ostrevane::platform
