/*
 * Tests the File wrapper against a temporary directory holding a ten-byte file and an empty
 * subdirectory. open_read_only is checked in both open modes. open_regular must refuse anything
 * but a regular file with Refusal::kNotRegularFile. Positioned reads must be short only past the
 * end and must not move the seek position. Ownership of the handle must follow moves, and a
 * non-blocking open of a FIFO must return without waiting.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <fstream>
#include <optional>
#include <utility>

#include "platform/file_system.h"
#include "platform/temporary_directory.h"

namespace ostrevane::platform {
namespace {

namespace fs = std::filesystem;

class PlatformFile : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = TemporaryDirectory::create("ostrevane-platform-");
    // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test runs
    // without a directory.
    ASSERT_TRUE(made) << made.error().message();
    // temporary_ is an optional so the fixture can exist before create() succeeds. The object is
    // moved into it, and dir_ is read from the object kept there.
    temporary_.emplace(std::move(*made));
    dir_ = temporary_->path();
    // Ten bytes: this gives the length of 10 below and the contents that the read cases slice.
    std::ofstream(dir_ / "file") << "0123456789";
    fs::create_directory(dir_ / "directory");
  }

  std::optional<TemporaryDirectory> temporary_;
  fs::path dir_;
};

TEST_F(PlatformFile, OnlyARegularFileIsRegular) {
  // Each check runs once per mode, so both modes must give the same results for a file, a
  // directory and a missing path.
  for (const OpenMode mode : {OpenMode::kWaiting, OpenMode::kNonBlocking}) {
    auto file = File::open_read_only(dir_ / "file", mode);
    ASSERT_TRUE(file) << file.error().message();
    EXPECT_EQ(file->is_regular(), true);
    EXPECT_EQ(file->length(), 10u);

    // A directory opens, is not regular, and cannot be read.
    auto directory = File::open_read_only(dir_ / "directory", mode);
    ASSERT_TRUE(directory) << directory.error().message();
    EXPECT_EQ(directory->is_regular(), false);
    std::uint8_t out[4];
    auto read = directory->read_some_at(0, out);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), std::errc::is_a_directory) << read.error().message();

    auto missing = File::open_read_only(dir_ / "missing", mode);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
    // is_not_found must also recognise the plain errc of a failed open.
    EXPECT_TRUE(is_not_found(missing.error()));
  }
}

TEST_F(PlatformFile, OpenRegularRefusesAnythingElse) {
  auto file = File::open_regular(dir_ / "file");
  ASSERT_TRUE(file) << file.error().message();
  EXPECT_EQ(file->length(), 10u);

  auto directory = File::open_regular(dir_ / "directory");
  ASSERT_FALSE(directory);
  // The same result type carries either a Refusal or an OS error code: this case compares a
  // Refusal, and the missing case below checks an OS error.
  EXPECT_EQ(directory.error(), Refusal::kNotRegularFile);
  EXPECT_EQ(error_text(directory.error()), "not a regular file");

  auto missing = File::open_regular(dir_ / "missing");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(is_not_found(missing.error()));
  // An OS error's text is the system's description followed by the errno. For ENOENT this is that
  // description, then " (os error 2)" on systems where ENOENT is 2.
  EXPECT_EQ(error_text(missing.error()),
            error_description(ENOENT) + " (os error " + std::to_string(ENOENT) + ")");
}

TEST_F(PlatformFile, PositionedReadsAreShortOnlyAtTheEnd) {
  auto file = File::open_read_only(dir_ / "file");
  ASSERT_TRUE(file);
  std::uint8_t out[4];
  struct Case {
    std::uint64_t offset;
    std::string expected;
  };
  // Reading 4 bytes from the 10-byte file: offset 0 fills the buffer, offset 8 gets only "89", and
  // offsets at or past the end, even 2^62, succeed with zero bytes rather than failing.
  const Case cases[] = {{0, "0123"}, {8, "89"}, {10, ""}, {1000, ""}, {1ull << 62, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    auto got = file->read_some_at(c.offset, out);
    ASSERT_TRUE(got) << got.error().message();
    EXPECT_EQ(std::string(out, out + *got), c.expected);
  }
  // Reads leave the position where seek_to put it.
  EXPECT_EQ(file->position(), 0u);
  // Moving to 7 and then reading at offset 0 shows that read_some_at uses its own offset and
  // leaves the seek position at 7.
  ASSERT_TRUE(file->seek_to(7));
  ASSERT_TRUE(file->read_some_at(0, out));
  EXPECT_EQ(file->position(), 7u);
}

TEST_F(PlatformFile, OwnershipMovesWithTheFile) {
  auto opened = File::open_read_only(dir_ / "file");
  ASSERT_TRUE(opened);
  // Two moves in a row, and the last holder can still read, so the handle travels with each move.
  File first = std::move(*opened);
  File second = std::move(first);
  std::uint8_t out[2];
  EXPECT_EQ(second.read_some_at(0, out), 2u);
  auto other = File::open_read_only(dir_ / "directory");
  ASSERT_TRUE(other);
  // Assigning closes the file held before and takes the other's.
  second = std::move(*other);
  EXPECT_EQ(second.is_regular(), false);
}

TEST_F(PlatformFile, NonBlockingOpenOfAFifoReturnsAtOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows file systems have no FIFOs";
#else
  const fs::path fifo = dir_ / "fifo";
  // Mode 0600 lets only the owner read and write the FIFO. A non-zero return means it could not be
  // made, and the test stops.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opened waiting, this would wait for a writer that never comes.
  auto file = File::open_read_only(fifo, OpenMode::kNonBlocking);
  ASSERT_TRUE(file) << file.error().message();
  EXPECT_EQ(file->is_regular(), false);
  auto refused = File::open_regular(fifo);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), Refusal::kNotRegularFile);
#endif
}

}  // namespace
}  // namespace ostrevane::platform
