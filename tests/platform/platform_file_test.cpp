/*
 * Runs the same file checks as the File wrapper tests, but through free functions that take a raw
 * handle. Each handle opened successfully is closed with close_file before the test ends. The
 * fixture makes its directory with make_temp_directory and deletes the whole tree itself in
 * TearDown. Otherwise the contents, the read cases and the FIFO check match the wrapper tests.
 */
#include "platform/platform_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <fstream>

#include "platform/file_system.h"

namespace ostrevane::platform {
namespace {

namespace fs = std::filesystem;

class PlatformFile : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = platform::make_temp_directory("ostrevane-platform-");
    ASSERT_TRUE(made) << made.error().message();
    dir_ = *made;
    std::ofstream(dir_ / "file") << "0123456789";
    fs::create_directory(dir_ / "directory");
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload reports a failure instead of throwing from TearDown, and the failure
    // is ignored.
    fs::remove_all(dir_, ignored);
  }

  fs::path dir_;
};

TEST_F(PlatformFile, OnlyARegularFileIsRegular) {
  for (const OpenMode mode : {OpenMode::kWaiting, OpenMode::kNonBlocking}) {
    auto file = platform::open_read_only(dir_ / "file", mode);
    ASSERT_TRUE(file) << file.error().message();
    // Each check in this loop runs under both open modes.
    EXPECT_EQ(platform::is_regular_file(*file), true);
    EXPECT_EQ(platform::file_length(*file), 10u);
    platform::close_file(*file);

    // A directory opens, is not regular, and cannot be read.
    auto directory = platform::open_read_only(dir_ / "directory", mode);
    ASSERT_TRUE(directory) << directory.error().message();
    EXPECT_EQ(platform::is_regular_file(*directory), false);
    std::uint8_t out[4];
    // A directory handle opens, but a positioned read on it must fail with is_a_directory.
    auto read = platform::read_some_at(*directory, 0, out);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), std::errc::is_a_directory) << read.error().message();
    platform::close_file(*directory);

    auto missing = platform::open_read_only(dir_ / "missing", mode);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
  }
}

TEST_F(PlatformFile, PositionedReadsAreShortOnlyAtTheEnd) {
  auto file = platform::open_read_only(dir_ / "file");
  ASSERT_TRUE(file);
  std::uint8_t out[4];
  struct Case {
    std::uint64_t offset;
    std::string expected;
  };
  // The 10-byte file read into 4 bytes: a full read at 0, a short read at 8, and zero bytes at the
  // end or beyond it, with no error.
  const Case cases[] = {{0, "0123"}, {8, "89"}, {10, ""}, {1000, ""}, {1ull << 62, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    auto got = platform::read_some_at(*file, c.offset, out);
    ASSERT_TRUE(got) << got.error().message();
    EXPECT_EQ(std::string(out, out + *got), c.expected);
  }
  // Reads leave the position where seek_to put it.
  ASSERT_TRUE(platform::seek_to(*file, 7));
  ASSERT_TRUE(platform::read_some_at(*file, 0, out));
  // The seek to 7 must still hold after the read at offset 0.
  EXPECT_EQ(platform::current_position(*file), 7u);
  platform::close_file(*file);
}

TEST_F(PlatformFile, NonBlockingOpenOfAFifoReturnsAtOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows file systems have no FIFOs";
#else
  const fs::path fifo = dir_ / "fifo";
  // Mode 0600 gives the owner read and write. The open below then needs no writer, because the
  // mode is non-blocking.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opened waiting, this would wait for a writer that never comes.
  auto file = platform::open_read_only(fifo, OpenMode::kNonBlocking);
  ASSERT_TRUE(file) << file.error().message();
  EXPECT_EQ(platform::is_regular_file(*file), false);
  platform::close_file(*file);
#endif
}

}  // namespace
}  // namespace ostrevane::platform
