/*
 * FileSource and MemorySource are held to the same read_exact_at outcome, bytes or error text, for
 * reads within, up to, across and far past the end; further tests check that a file's positional
 * reads leave its seek position alone, that its errors carry the system's message and number, and
 * that it still works after moves.
 */
#include "dat/byte_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace ostrevane::dat {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes numbered(std::size_t size) {
  Bytes bytes(size);
  // Byte i is i * 7 + 1 modulo 256, distinct over any 256 consecutive offsets, so a read from a
  // wrong offset shows in the compared bytes.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return bytes;
}

// The outcome of reading `count` bytes at `offset`: the bytes, or the error's text.
std::string read_text(const ByteSource& source, std::uint64_t offset, std::size_t count) {
  // Pre-filled so that any byte a successful read left unwritten would show in the compared text.
  Bytes out(count, 0xEE);
  auto r = source.read_exact_at(offset, out);
  if (!r) return "error: " + r.error().text();
  return std::string(out.begin(), out.end());
}

TEST(ByteSource, FileAndMemoryReadAlike) {
  // Reads inside, up to and across the end, at and past the end, and of nothing.
  const Bytes bytes = numbered(1000);
  testing::TempDir dir;
  auto file = FileSource::open(dir.write("source.bin", bytes));
  ASSERT_TRUE(file.has_value()) << file.error().text();
  const MemorySource memory(bytes);
  struct Read {
    std::uint64_t offset;
    std::size_t count;
    bool ok;
  };
  // {996, 4} ends exactly at 1000 and {1000, 0} reads nothing at the end, both succeeding; {997,
  // 4} lacks one byte, and the huge offsets must give the same short-read error as any other read
  // past the end.
  const Read reads[] = {{0, 4, true},          {996, 4, true},   {997, 4, false},
                        {1000, 1, false},      {5000, 4, false}, {1000, 0, true},
                        {0, 1000, true},       {0, 1001, false}, {0xFFFFFFFFull, 4, false},
                        {1ull << 62, 1, false}};
  for (const Read& read : reads) {
    SCOPED_TRACE(std::to_string(read.offset) + " +" + std::to_string(read.count));
    const std::string from_file = read_text(*file, read.offset, read.count);
    EXPECT_EQ(from_file, read_text(memory, read.offset, read.count));
    if (read.ok) {
      EXPECT_EQ(from_file,
                std::string(bytes.begin() + static_cast<std::ptrdiff_t>(read.offset),
                            bytes.begin() + static_cast<std::ptrdiff_t>(read.offset + read.count)));
    } else {
      EXPECT_EQ(from_file, "error: failed to fill whole buffer");
    }
  }
  EXPECT_EQ(file->length().value(), 1000u);
  EXPECT_EQ(memory.length().value(), 1000u);
}

TEST(ByteSource, FileReadsLeaveThePositionAlone) {
  testing::TempDir dir;
  auto file = FileSource::open(dir.write("source.bin", numbered(600)));
  ASSERT_TRUE(file.has_value());
  // The seek to 320 comes first so that the positional read at 17 can be shown not to move it.
  ASSERT_TRUE(file->seek_to(320).has_value());
  Bytes out(100);
  ASSERT_TRUE(file->read_exact_at(17, out).has_value());
  EXPECT_EQ(file->position().value(), 320u);
}

TEST(ByteSource, FileErrorsAreTheSystems) {
  testing::TempDir dir;
  auto missing = FileSource::open(dir.path() / "missing.bin");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().text(), "No such file or directory (os error 2)");

  auto directory = FileSource::open(dir.path());
  // Opening a directory succeeds; the failure shows only when it is read.
  ASSERT_TRUE(directory.has_value());
  EXPECT_EQ(read_text(*directory, 0, 4), "error: Is a directory (os error 21)");
}

TEST(ByteSource, MovedFileKeepsOneOwner) {
  testing::TempDir dir;
  auto opened = FileSource::open(dir.write("source.bin", numbered(64)));
  ASSERT_TRUE(opened.has_value());
  // Move construction and then move assignment; the last holder must still read and size the file.
  FileSource moved = std::move(*opened);
  FileSource assigned = std::move(moved);
  EXPECT_EQ(read_text(assigned, 8, 3), read_text(MemorySource(numbered(64)), 8, 3));
  EXPECT_EQ(assigned.length().value(), 64u);
}

}  // namespace
}  // namespace ostrevane::dat
