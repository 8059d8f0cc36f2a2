/*
 * Tests the platform layer's file-system functions against the real file system, each in a fresh
 * private directory. Failures are expected as std::errc causes in the generic category, so callers
 * can compare them the same way on every platform. Writes must replace a file whole, keep bytes
 * untranslated, leave no temporary behind and replace a link rather than write through it. Names
 * outside ASCII pass as UTF-8 through path_from_utf8 and utf8_from_path. Temporary names take a
 * hidden form that name_of_temporary reads back, and a TemporaryDirectory takes its whole tree
 * with it when its last owner goes.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/directory_writer.h"
#include "platform/file.h"
#include "platform/temporary_directory.h"

namespace ostrevane::platform {
namespace {

namespace fs = std::filesystem;

// A name outside ASCII, as UTF-8: two-, three- and four-byte sequences.
constexpr std::string_view kWideName =
    "gr\xC3\xBC\xC3\x9F"
    "e-\xE6\x97\xA5\xE6\x9C\xAC-\xF0\x9F\x8C\x8D.txt";

// Views the characters as bytes without copying; valid only while the text's storage lives.
std::span<const std::byte> bytes_of(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every test starts with a plain file named file and an empty subdirectory named directory; the
// cases use them as an existing file, an existing directory and a parent that is not a directory.
class FileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = TemporaryDirectory::create("ostrevane-platform-");
    ASSERT_TRUE(made) << made.error().message();
    temporary_.emplace(std::move(*made));
    dir_ = temporary_->path();
    std::ofstream(dir_ / "file") << "x";
    fs::create_directory(dir_ / "directory");
  }

  std::optional<TemporaryDirectory> temporary_;
  fs::path dir_;
};

// An existing name of either kind gives file_exists. A parent that is a file gives not_a_directory
// even with a further missing level below it, as in file/deeper/new, so the file in the path is
// reported rather than the missing part.
TEST_F(FileSystem, CreateDirectoryReportsTheCause) {
  struct Case {
    const char* path;  // inside the test's directory
    std::errc error;   // {} for success
  };
  const Case cases[] = {
      {"new", {}},
      {"directory", std::errc::file_exists},
      {"file", std::errc::file_exists},
      {"missing/new", std::errc::no_such_file_or_directory},
      {"file/new", std::errc::not_a_directory},
      {"file/deeper/new", std::errc::not_a_directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto created = platform::create_directory(dir_ / c.path);
    if (c.error == std::errc{}) {
      EXPECT_TRUE(created);
      EXPECT_TRUE(platform::is_directory(dir_ / c.path));
    } else {
      ASSERT_FALSE(created);
      EXPECT_EQ(created.error(), c.error) << created.error().message();
      // EXPECT_EQ against an errc also passes for an equivalent system-category code, so the
      // category is checked on its own to require the generic one.
      EXPECT_EQ(created.error().category(), std::generic_category());
    }
  }
}

// Writes of 14, 6 and then 0 bytes to one path show each call truncates: no tail of the longer
// content survives, and an empty write still leaves a zero-length file.
TEST_F(FileSystem, WriteFileCreatesAndTruncates) {
  const fs::path path = dir_ / "written";
  ASSERT_TRUE(platform::write_file(path, bytes_of("first, longer\n"), fs::perms{0644}));
  EXPECT_EQ(slurp(path), "first, longer\n");
  ASSERT_TRUE(platform::write_file(path, bytes_of("second"), fs::perms{0644}));
  EXPECT_EQ(slurp(path), "second");
  ASSERT_TRUE(platform::write_file(path, {}, fs::perms{0644}));
  EXPECT_TRUE(platform::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
  // Binary bytes stay as they are: no line ending is translated.
  const std::string binary("\r\n\n\0\x1A\xFF", 6);
  ASSERT_TRUE(platform::write_file(path, bytes_of(binary), fs::perms{0644}));
  EXPECT_EQ(slurp(path), binary);
}

// Writing onto a directory, below a missing parent or below a file each fails with its own cause.
TEST_F(FileSystem, WriteFileReportsTheCause) {
  struct Case {
    const char* path;
    std::errc error;
  };
  const Case cases[] = {
      {"directory", std::errc::is_a_directory},
      {"missing/written", std::errc::no_such_file_or_directory},
      {"file/written", std::errc::not_a_directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto written = platform::write_file(dir_ / c.path, bytes_of("x"), fs::perms{0666});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), c.error) << written.error().message();
  }
}

// The names in `directory`, sorted.
std::vector<std::string> names_in(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

#ifndef _WIN32
// Whatever link already sits at the written name, write_file must leave a regular file with one
// link and the new content. The link's target must keep its bytes, and a dangling link's target
// must not be created.
TEST_F(FileSystem, WriteFileReplacesALinkInsteadOfWritingThroughIt) {
  // What already sits at the written name: a link to a file that must keep its bytes.
  enum class Link { kSymbolic, kHard, kSymbolicToMissing };
  struct Case {
    const char* name;
    Link link;
  };
  const Case cases[] = {
      {"symbolic", Link::kSymbolic},
      {"hard", Link::kHard},
      {"dangling", Link::kSymbolicToMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir_ / c.name;
    fs::create_directory(out);
    const fs::path target = dir_ / (std::string(c.name) + "-target");
    // The dangling case makes no target, so its symbolic link points at nothing.
    if (c.link != Link::kSymbolicToMissing) std::ofstream(target) << "precious";
    if (c.link == Link::kHard) {
      fs::create_hard_link(target, out / "written");
    } else {
      fs::create_symlink(target, out / "written");
    }
    ASSERT_TRUE(platform::write_file(out / "written", bytes_of("new"), fs::perms{0644}));
    EXPECT_EQ(slurp(out / "written"), "new");
    EXPECT_FALSE(fs::is_symlink(out / "written"));
    // A link count of 1 shows a new file took the name, not the hard-linked target rewritten in
    // place.
    EXPECT_EQ(fs::hard_link_count(out / "written"), 1u);
    if (c.link == Link::kSymbolicToMissing) {
      EXPECT_FALSE(fs::exists(target));
    } else {
      EXPECT_EQ(slurp(target), "precious");
    }
    // Nothing left beside it.
    EXPECT_EQ(names_in(out), std::vector<std::string>{"written"});
  }
}
#endif

// The failed write leaves no temporary, neither in the test directory nor inside the directory it
// aimed at.
TEST_F(FileSystem, AFailedWriteLeavesNoTemporaryFile) {
  ASSERT_FALSE(platform::write_file(dir_ / "directory", bytes_of("x"), fs::perms{0644}));
  EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"directory", "file"}));
  EXPECT_TRUE(names_in(dir_ / "directory").empty());
}

// Here the fixture supplies directory, so the failed write aims at an existing subdirectory, and
// the fixture's file also appears in the final listing.
TEST_F(FileSystem, DirectoryWriterWritesAndReplacesFilesWholeLeavingNothingBeside) {
  auto writer = DirectoryWriter::open(dir_);
  ASSERT_TRUE(writer) << writer.error().message();
  ASSERT_TRUE(writer->write_file("a", bytes_of("first, longer\n"), fs::perms{0644}));
  ASSERT_TRUE(writer->write_file("a", bytes_of("second"), fs::perms{0644}));
  ASSERT_TRUE(writer->write_file("empty", {}, fs::perms{0644}));
  EXPECT_EQ(slurp(dir_ / "a"), "second");
  EXPECT_EQ(fs::file_size(dir_ / "empty"), 0u);
  // A name that is a directory fails, and leaves no temporary file.
  auto written = writer->write_file("directory", bytes_of("x"), fs::perms{0644});
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), std::errc::is_a_directory) << written.error().message();
  EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"a", "directory", "empty", "file"}));
  // Moved, the writer still writes; moved from, it is only destroyed.
  DirectoryWriter moved = std::move(*writer);
  ASSERT_TRUE(moved.write_file("b", bytes_of("b"), fs::perms{0644}));
  EXPECT_EQ(slurp(dir_ / "b"), "b");
}

// A plain file gives not_a_directory and a missing name gives no_such_file_or_directory.
TEST_F(FileSystem, DirectoryWriterNeedsADirectory) {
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

// Writes into a subdirectory of its own, so the 200 counted names are only the threads' files and
// not the fixture's two entries.
TEST_F(FileSystem, ThreadsWriteThroughOneDirectoryWriterAtOnce) {
  fs::create_directory(dir_ / "threads");
  auto writer = DirectoryWriter::open(dir_ / "threads");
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
  const std::vector<std::string> names = names_in(dir_ / "threads");
  ASSERT_EQ(names.size(), std::size_t{kThreads * kFiles});
  for (const std::string& name : names) EXPECT_EQ(slurp(dir_ / "threads" / name), name);
}

#ifndef _WIN32
// After the rename, the path out names a new, empty directory, yet every write must land in moved,
// the directory opened. The existing links there must become plain files while precious keeps its
// bytes.
TEST_F(FileSystem, DirectoryWriterWritesIntoTheDirectoryItOpenedAndReplacesLinks) {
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

// temporary_name_for puts a dot before the name and appends .tmp- with the two numbers,
// dash-separated. name_of_temporary undoes that and gives nullopt unless the whole name has that
// exact shape.
TEST(TemporaryNames, AreHiddenAndReadBack) {
  EXPECT_EQ(platform::temporary_name_for("0x1234.scenery.jsonl", 4711, 12),
            ".0x1234.scenery.jsonl.tmp-4711-12");
  struct Case {
    std::string_view name;
    std::optional<std::string_view> of;
  };
  // Only the last suffix is taken off, so a temporary of a temporary reads back as the inner one.
  // A name that is not hidden or is empty, has fewer than two numbers, has a non-digit or has
  // trailing text is rejected.
  const Case cases[] = {
      {".0x1234.scenery.jsonl.tmp-4711-12", "0x1234.scenery.jsonl"},
      {".manifest.tsv.tmp-1-0", "manifest.tsv"},
      {".a.tmp-1-0.tmp-2-3", "a.tmp-1-0"},
      {"0x1234.scenery.jsonl", std::nullopt},
      {"manifest.tsv.tmp-1-0", std::nullopt},  // not hidden
      {"..tmp-1-0", std::nullopt},             // no name
      {".a.tmp-1", std::nullopt},              // one number
      {".a.tmp-1-", std::nullopt},
      {".a.tmp--1", std::nullopt},
      {".a.tmp-1-x", std::nullopt},
      {".a.tmp-1-2 ", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::name_of_temporary(c.name), c.of);
  }
}

TEST_F(FileSystem, RemovalsReportTheCause) {
  fs::create_directories(dir_ / "full" / "inner");
  ASSERT_TRUE(platform::remove_file(dir_ / "file"));
  EXPECT_FALSE(fs::exists(dir_ / "file"));
  EXPECT_EQ(platform::remove_file(dir_ / "file").error(), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(platform::remove_file(dir_ / "directory"));
  EXPECT_EQ(platform::remove_directory(dir_ / "full").error(), std::errc::directory_not_empty);
  ASSERT_TRUE(platform::remove_directory(dir_ / "directory"));
  EXPECT_FALSE(fs::exists(dir_ / "directory"));
}

TEST_F(FileSystem, ExistsAndIsDirectory) {
  struct Case {
    const char* path;
    bool exists;
    bool directory;
  };
  // The empty path names the test directory itself and directory/. names the subdirectory; a path
  // below a file is simply false for both, not an error.
  const Case cases[] = {
      {"file", true, false},        {"directory", true, true},   {"missing", false, false},
      {"file/below", false, false}, {"directory/.", true, true}, {"", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::exists(dir_ / c.path), c.exists);
    EXPECT_EQ(platform::is_directory(dir_ / c.path), c.directory);
  }
}

// The wide name is created through the UTF-8 conversions, so it must come back from list_directory
// as the same bytes. The multiset would catch a name reported twice, and dot entries are not
// expected.
TEST_F(FileSystem, ListDirectoryNamesEveryEntryOnce) {
  std::ofstream(
      platform::path_from_utf8(platform::utf8_from_path(dir_) + "/" + std::string(kWideName)))
      << "w";
  fs::create_directory(dir_ / "directory" / "nested");
  std::multiset<std::string> names;
  ASSERT_TRUE(platform::list_directory(dir_, [&](std::string_view name) { names.emplace(name); }));
  EXPECT_EQ(names, (std::multiset<std::string>{"directory", "file", std::string(kWideName)}));

  names.clear();
  ASSERT_TRUE(platform::list_directory(dir_ / "directory",
                                       [&](std::string_view name) { names.emplace(name); }));
  EXPECT_EQ(names, std::multiset<std::string>{"nested"});

  names.clear();
  ASSERT_TRUE(platform::list_directory(dir_ / "directory" / "nested",
                                       [&](std::string_view name) { names.emplace(name); }));
  EXPECT_TRUE(names.empty());
}

// A failed listing calls the callback zero times, and check_directory reports the same cause as
// listing does.
TEST_F(FileSystem, ListingNeedsADirectory) {
  struct Case {
    const char* path;
    std::errc error;
  };
  const Case cases[] = {
      {"file", std::errc::not_a_directory},
      {"missing", std::errc::no_such_file_or_directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    int visits = 0;
    auto listed = platform::list_directory(dir_ / c.path, [&](std::string_view) { ++visits; });
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error(), c.error) << listed.error().message();
    EXPECT_EQ(visits, 0);
    auto checked = platform::check_directory(dir_ / c.path);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), c.error) << checked.error().message();
  }
  EXPECT_TRUE(platform::check_directory(dir_ / "directory"));
}

// Converting UTF-8 text to a path must agree with the path the standard library builds from a
// u8string, and converting back must give the same bytes.
TEST(Utf8Paths, NamesOutsideAsciiRoundTrip) {
  const std::string text = "dir/" + std::string(kWideName);
  const fs::path path = platform::path_from_utf8(text);
  // The standard library's own decoding of UTF-8 names the same path.
  const std::u8string u8(text.begin(), text.end());
  EXPECT_EQ(path, fs::path(u8));
  EXPECT_EQ(platform::utf8_from_path(path), text);
  EXPECT_EQ(path.filename(), fs::path(std::u8string(kWideName.begin(), kWideName.end())));
}

// The file written through the UTF-8 path is found under the standard library's u8 path and read
// back through File from offset 0. The 16-byte buffer is larger than the 7 bytes written, so the
// count returned marks where the content ends.
TEST_F(FileSystem, FilesWithUtf8NamesAreWrittenAndRead) {
  const std::string path = platform::utf8_from_path(dir_) + "/" + std::string(kWideName);
  ASSERT_TRUE(
      platform::write_file(platform::path_from_utf8(path), bytes_of("content"), fs::perms{0644}));
  EXPECT_TRUE(platform::exists(platform::path_from_utf8(path)));
  EXPECT_EQ(slurp(dir_ / std::u8string(kWideName.begin(), kWideName.end())), "content");
  auto file = File::open_read_only(platform::path_from_utf8(path));
  ASSERT_TRUE(file) << file.error().message();
  std::uint8_t out[16];
  auto got = file->read_some_at(0, out);
  ASSERT_TRUE(got);
  EXPECT_EQ(std::string(out, out + *got), "content");
}

// Two directories made with the same prefix differ. Each is empty, directly inside the system
// temporary directory, and named the prefix plus 6 more characters. On non-Windows systems only
// the owner may read, write or search it.
TEST(TemporaryDirectory, EachIsNewPrivateAndGoesWithItsOwner) {
  auto first = TemporaryDirectory::create("ostrevane-platform-");
  auto second = TemporaryDirectory::create("ostrevane-platform-");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->path(), second->path());
  for (const TemporaryDirectory* made : {&*first, &*second}) {
    EXPECT_TRUE(platform::is_directory(made->path()));
    EXPECT_TRUE(fs::is_empty(made->path()));
    EXPECT_EQ(made->path(), fs::temp_directory_path() / made->path().filename());
    EXPECT_EQ(made->utf8(), platform::utf8_from_path(made->path()));
    const std::string name = platform::utf8_from_path(made->path().filename());
    EXPECT_EQ(name.size(), std::string_view("ostrevane-platform-").size() + 6);
    EXPECT_TRUE(name.starts_with("ostrevane-platform-")) << name;
#ifndef _WIN32
    EXPECT_EQ(fs::status(made->path()).permissions() & fs::perms::all, fs::perms::owner_all);
#endif
  }

  // Everything inside goes with the directory; a link inside is removed, not followed.
  const fs::path outside = second->path() / "kept";
  // Reachable from the first directory only through the link made below; it must survive the first
  // directory's removal.
  std::ofstream(outside) << "kept";
  const fs::path first_path = first->path();
  fs::create_directories(first_path / "a" / "b");
  std::ofstream(first_path / "a" / "b" / "file") << "x";
#ifndef _WIN32
  fs::create_directory_symlink(second->path(), first_path / "link");
#endif
  {
    // Moving hands the directory over: the moved-from owner removes nothing.
    std::optional<TemporaryDirectory> owner(std::move(*first));
    // The moved-from object inside the optional is destroyed by reset, and the directory must
    // still exist; it goes only when moved leaves the scope.
    TemporaryDirectory moved = std::move(*owner);
    owner.reset();
    EXPECT_TRUE(platform::is_directory(first_path));
  }
  // The nested tree and the link went with the directory, while the link's target, in the second
  // directory, kept its file.
  EXPECT_FALSE(platform::exists(first_path));
  EXPECT_EQ(slurp(outside), "kept");
}

}  // namespace
}  // namespace ostrevane::platform
