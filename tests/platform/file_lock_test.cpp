#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/temporary_directory.h"

namespace ostrevane::platform {
namespace {

namespace fs = std::filesystem;

TEST(FileLock, OneHolderAtATimeAndTheFileStays) {
  auto dir = TemporaryDirectory::create("ostrevane-lock-");
  ASSERT_TRUE(dir) << dir.error().message();
  const fs::path path = dir->path() / "lock";
  std::optional<FileLock> first;
  {
    auto taken = FileLock::try_lock(path);
    ASSERT_TRUE(taken) << taken.error().message();
    first.emplace(std::move(*taken));
  }
  EXPECT_TRUE(fs::is_regular_file(path));
  // A second open of the same file, even in this process, does not get it.
  auto second = FileLock::try_lock(path);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), std::errc::resource_unavailable_try_again);

  // Moved, it is still held; released with its last owner.
  FileLock moved = std::move(*first);
  first.reset();
  EXPECT_FALSE(FileLock::try_lock(path));
  { [[maybe_unused]] const FileLock gone = std::move(moved); }
  EXPECT_TRUE(FileLock::try_lock(path));
  EXPECT_TRUE(fs::is_regular_file(path));
}

// Removed by its holder, the lock file is gone and the next lock starts a new one.
TEST(FileLock, RemovedByItsHolderAndTakenAfresh) {
  auto dir = TemporaryDirectory::create("ostrevane-lock-");
  ASSERT_TRUE(dir) << dir.error().message();
  const fs::path path = dir->path() / "lock";
  auto held = FileLock::try_lock(path);
  ASSERT_TRUE(held) << held.error().message();
  held->remove_and_release(path);
  EXPECT_FALSE(fs::exists(path));
  held->remove_and_release(path);  // once released, nothing more
  auto next = FileLock::try_lock(path);
  ASSERT_TRUE(next) << next.error().message();
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_FALSE(FileLock::try_lock(path));
}

TEST(FileLock, RefusesWhatIsNotItsOwnRegularFile) {
  auto dir = TemporaryDirectory::create("ostrevane-lock-");
  ASSERT_TRUE(dir) << dir.error().message();
  fs::create_directory(dir->path() / "directory");
  EXPECT_FALSE(FileLock::try_lock(dir->path() / "directory"));
  EXPECT_FALSE(FileLock::try_lock(dir->path() / "missing" / "lock"));
#ifndef _WIN32
  // A link at the lock's name is not followed: the file it names is neither locked nor made.
  fs::create_symlink(dir->path() / "elsewhere", dir->path() / "link");
  EXPECT_FALSE(FileLock::try_lock(dir->path() / "link"));
  EXPECT_FALSE(fs::exists(dir->path() / "elsewhere"));
#endif
}

}  // namespace
}  // namespace ostrevane::platform
