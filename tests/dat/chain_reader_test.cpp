#include "dat/internal/chain_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "byte_sources.h"

namespace ostrevane::dat {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::CountingSource;
using test::FaultySource;
using test::plain_chain_read;

// A source of `length` patterned bytes whose blocks are linked as `links` says: (block, next).
Bytes layout(std::size_t length,
             const std::vector<std::pair<std::uint32_t, std::uint32_t>>& links) {
  Bytes bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 256);
  for (const auto& [block, next] : links) std::memcpy(bytes.data() + block, &next, 4);
  return bytes;
}

// The outcome of a read as text: the bytes' checksum and length, or the error.
std::string outcome(const std::expected<Bytes, IoError>& result) {
  if (!result) return "error: " + result.error().text();
  std::uint64_t sum = 0;
  for (std::uint8_t b : *result) sum = sum * 31 + b;
  return std::to_string(result->size()) + " bytes, sum " + std::to_string(sum);
}

struct Counted {
  std::expected<Bytes, IoError> result;
  std::uint64_t reads = 0;
  std::uint64_t bytes_read = 0;
};

// Reads through a ChainReader over `source`, counting the reads.
Counted read_counted(std::shared_ptr<const ByteSource> source, std::uint32_t block_size,
                     std::uint32_t first, std::size_t size, ChainReader::Limits limits = {}) {
  const CountingSource counting(source);
  ChainReader reader(counting, block_size, source->length().value(), limits);
  Bytes out(size);
  auto r = reader.read(first, out);
  Counted counted{r ? std::expected<Bytes, IoError>(std::move(out)) : std::unexpected(r.error())};
  counted.reads = counting.reads();
  counted.bytes_read = counting.bytes();
  return counted;
}

std::expected<Bytes, IoError> plain(const ByteSource& source, std::uint32_t block_size,
                                    std::uint32_t first, std::size_t size) {
  return plain_chain_read(source, block_size, first, size);
}

TEST(ChainReader, MatchesThePlainWalkOnRandomChains) {
  // Random sources whose chains follow one another, jump, loop onto themselves or back into
  // their past, end with a 0 pointer anywhere, point past the end or at the last 4 GiB, read
  // sizes up to three times the source; and the same with bytes whose reads fail. Once with the
  // reader's limits, once with limits so small that every read ahead, stretch and give-up
  // happens within these sources.
  ChainReader::Limits tiny;
  tiny.first_read_ahead = 64;
  tiny.max_read_ahead = 256;
  tiny.jump_read_ahead = 32;
  tiny.read_weight = 64;
  tiny.max_stretch = 1024;
  std::mt19937 rng(77);  // fixed: every run checks the same chains
  const std::uint32_t block_sizes[] = {5, 6, 8, 13, 16, 64, 256};
  for (int round = 0; round < 3000; ++round) {
    const std::uint32_t block_size = block_sizes[rng() % std::size(block_sizes)];
    const std::size_t length = 400 + rng() % 6000;
    Bytes bytes(length);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(rng());
    const auto first = static_cast<std::uint32_t>(rng() % (length + 8));
    // Link a walk from `first`: each block's pointer picked among the shapes above.
    std::uint32_t block = first;
    for (int step = 0, steps = static_cast<int>(rng() % 400); step < steps; ++step) {
      if (std::uint64_t{block} + 4 > length) break;  // no wrap-around with a 32-bit size_t
      std::uint32_t next = 0;
      switch (rng() % 16) {
        case 0: next = 0; break;
        case 1: next = block; break;
        case 2: next = static_cast<std::uint32_t>(rng() % length); break;
        case 3: next = first; break;
        case 4: next = static_cast<std::uint32_t>(length - rng() % 8); break;
        case 5: next = 0xFFFFFFFC + rng() % 4; break;
        case 6: next = block > 3 * block_size ? block - 3 * block_size : block; break;
        default: next = block + block_size; break;
      }
      std::memcpy(bytes.data() + block, &next, 4);
      block = next;
    }
    const std::size_t size = 1 + rng() % (rng() % 4 == 0 ? 3 * length : 700);
    std::set<std::uint64_t> bad;
    if (round % 3 == 0) bad.insert(rng() % length);
    if (round % 5 == 0) bad.insert(rng() % length);
    SCOPED_TRACE("round " + std::to_string(round) + ", block size " + std::to_string(block_size) +
                 ", first " + std::to_string(first) + ", size " + std::to_string(size));

    const auto source = std::make_shared<FaultySource>(bytes, bad);
    const auto expected = plain(*source, block_size, first, size);
    for (const ChainReader::Limits& limits : {ChainReader::Limits{}, tiny}) {
      const Counted counted = read_counted(source, block_size, first, size, limits);
      ASSERT_EQ(outcome(counted.result), outcome(expected));
      if (counted.result) {
        ASSERT_EQ(*counted.result, *expected);
      }
    }
  }
}

TEST(ChainReader, ReadsFollowingBlocksAtOnce) {
  constexpr std::uint32_t kBlock = 256;  // payload 252
  struct Case {
    const char* name;
    std::uint32_t blocks;  // consecutive blocks, the last pointing at 0
    std::size_t size;
    std::uint64_t reads;
  };
  const Case cases[] = {
      {"one block", 1, 100, 1},
      {"one block delivering past its end", 1, 2000, 1},
      {"a directory node's seven blocks", 7, 1716, 1},
      {"sixty blocks in the first read ahead", 60, 60 * 252, 1},
      // 16 KiB, then twice as much each time: 16 + 32 + 64 KiB cover 112 KiB.
      {"four hundred blocks", 400, 400 * 252, 3},
      {"part of a longer chain", 400, 5000, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
    const std::uint32_t first = 512;
    for (std::uint32_t k = 0; k < test.blocks; ++k) {
      const std::uint32_t at = first + k * kBlock;
      links.emplace_back(at, k + 1 < test.blocks ? at + kBlock : 0);
    }
    const Bytes bytes = layout(first + test.blocks * kBlock + 2000, links);
    const auto memory = std::make_shared<MemorySource>(bytes);
    const Counted counted = read_counted(memory, kBlock, first, test.size);
    ASSERT_TRUE(counted.result.has_value()) << counted.result.error().text();
    EXPECT_EQ(*counted.result, plain(*memory, kBlock, first, test.size).value());
    EXPECT_EQ(counted.reads, test.reads);
  }
}

TEST(ChainReader, ReadingAheadNeitherAddsNorHidesErrors) {
  constexpr std::uint32_t kBlock = 64;  // payload 60
  constexpr std::uint32_t kFirst = 512;
  // Three consecutive blocks, the last pointing at 0; the source ends at `length`.
  auto chain = [&](std::size_t length, std::uint32_t last_next = 0) {
    return layout(length, {{kFirst, kFirst + kBlock},
                           {kFirst + kBlock, kFirst + 2 * kBlock},
                           {kFirst + 2 * kBlock, last_next}});
  };
  struct Case {
    const char* name;
    Bytes bytes;
    std::set<std::uint64_t> bad;
    std::size_t size;
    const char* error;  // null: the read succeeds
  };
  const std::uint32_t third = kFirst + 2 * kBlock;
  const Case cases[] = {
      {"the source ends inside the last block's payload",
       chain(third + 30),
       {},
       3 * 60,
       "failed to fill whole buffer"},
      {"the source ends inside a run past the last block",
       chain(third + kBlock + 10),
       {},
       200,
       "failed to fill whole buffer"},
      {"the last block's run ends exactly at the end", chain(third + 4 + 80), {}, 200, nullptr},
      {"the completing block points past the end", chain(4096, 0xFFFFFF00), {}, 3 * 60, nullptr},
      {"the completing block points at a bad byte", chain(4096, 3000), {3000}, 3 * 60, nullptr},
      {"a bad byte after the data the chain needs", chain(4096), {third + 4 + 60}, 3 * 60, nullptr},
      {"a bad byte where the read ahead guessed the next block",
       layout(4096, {{kFirst, 2048}, {2048, 0}}),
       {kFirst + kBlock + 10},
       2 * 60,
       nullptr},
      {"a bad byte in a payload",
       chain(4096),
       {kFirst + kBlock + 10},
       3 * 60,
       "Input/output error (os error 5)"},
      {"a bad byte in the last pointer",
       chain(4096),
       {third + 1},
       3 * 60,
       "Input/output error (os error 5)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto source = std::make_shared<FaultySource>(test.bytes, test.bad);
    const Counted counted = read_counted(source, kBlock, kFirst, test.size);
    const auto expected = plain(*source, kBlock, kFirst, test.size);
    EXPECT_EQ(outcome(counted.result), outcome(expected));
    if (test.error == nullptr) {
      EXPECT_TRUE(counted.result.has_value()) << counted.result.error().text();
    } else {
      ASSERT_FALSE(counted.result.has_value());
      EXPECT_EQ(counted.result.error().text(), test.error);
    }
  }
}

TEST(ChainReader, SelfLoopIsReadOnce) {
  // One 5-byte block pointing at itself: one payload byte per block, 64 KiB asked for.
  const Bytes bytes = layout(64 << 10, {{1000, 1000}});
  const auto source = std::make_shared<MemorySource>(bytes);
  const Counted counted = read_counted(source, 5, 1000, 64 << 10);
  ASSERT_TRUE(counted.result.has_value());
  EXPECT_EQ(*counted.result, Bytes(64 << 10, bytes[1004]));
  EXPECT_EQ(counted.reads, 1u);
}

TEST(ChainReader, LoopBackIntoTheChainRepeatsItsTail) {
  // 0 -> 1 -> 2 -> 3 -> 4 -> 2 -> 3 -> ...: blocks of 16 bytes (12 of payload), the loop jumping
  // back two blocks; read past many laps and cut inside a payload.
  constexpr std::uint32_t kBlock = 16;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
  for (std::uint32_t k = 0; k < 5; ++k)
    links.emplace_back(800 + k * kBlock, 800 + (k + 1) * kBlock);
  links.back().second = 800 + 2 * kBlock;
  const Bytes bytes = layout(4096, links);
  const auto source = std::make_shared<MemorySource>(bytes);
  for (std::size_t size : {12u, 60u, 61u, 12u * 1000 + 5}) {
    SCOPED_TRACE(size);
    const Counted counted = read_counted(source, kBlock, 800, size);
    ASSERT_TRUE(counted.result.has_value());
    EXPECT_EQ(*counted.result, plain(*source, kBlock, 800, size).value());
    EXPECT_EQ(counted.reads, 1u);
  }
}

// A loop through `count` 5-byte blocks from offset `base`, linked in the order of `order`.
Bytes loop_of(std::uint32_t base, const std::vector<std::uint32_t>& order, std::size_t length) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
  for (std::size_t k = 0; k < order.size(); ++k) {
    links.emplace_back(base + 5 * order[k], base + 5 * order[(k + 1) % order.size()]);
  }
  return layout(length, links);
}

TEST(ChainReader, LongLoopsCostAboutTheirStretch) {
  // 4000 blocks of 5 bytes (20 KB) in one loop, in order or scattered, read from several blocks
  // for about three laps. Block by block that is two reads per payload byte; here a handful of
  // reads, and about the loop's bytes, a few times over at most.
  constexpr std::uint32_t kBlocks = 4000;
  constexpr std::uint32_t kBase = 1000;
  std::vector<std::uint32_t> order(kBlocks);
  std::iota(order.begin(), order.end(), 0u);
  for (bool scattered : {false, true}) {
    SCOPED_TRACE(scattered ? "scattered" : "in order");
    if (scattered) std::shuffle(order.begin(), order.end(), std::mt19937(5));
    const Bytes bytes = loop_of(kBase, order, kBase + 5 * kBlocks + 500);
    const auto source = std::make_shared<MemorySource>(bytes);
    for (std::uint32_t start : {0u, 1u, 1234u, 3999u}) {
      SCOPED_TRACE(start);
      const std::uint32_t first = kBase + 5 * order[start];
      const std::size_t size = 3 * kBlocks + start;
      const Counted counted = read_counted(source, 5, first, size);
      ASSERT_TRUE(counted.result.has_value());
      EXPECT_EQ(*counted.result, plain(*source, 5, first, size).value());
      EXPECT_LE(counted.reads, 16u);
      EXPECT_LE(counted.bytes_read, 4 * bytes.size());
    }
  }
}

TEST(ChainReader, JumpsCostOneReadEach) {
  // Blocks spread far apart, each chain link a jump of 100 KB: each block is one read of its
  // pointer and payload together (block by block they were two), and the reads ahead after a
  // jump stay small.
  constexpr std::uint32_t kBlock = 256;
  constexpr std::uint32_t kGap = 100000;
  constexpr std::uint32_t kBlocks = 20;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
  for (std::uint32_t k = 0; k < kBlocks; ++k) {
    links.emplace_back(1000 + k * kGap, k + 1 < kBlocks ? 1000 + (k + 1) * kGap : 0);
  }
  const Bytes bytes = layout(1000 + kBlocks * kGap, links);
  const auto source = std::make_shared<MemorySource>(bytes);
  const std::size_t size = kBlocks * 252;
  const Counted counted = read_counted(source, kBlock, 1000, size);
  ASSERT_TRUE(counted.result.has_value());
  EXPECT_EQ(*counted.result, plain(*source, kBlock, 1000, size).value());
  EXPECT_EQ(counted.reads, kBlocks);
  EXPECT_LE(counted.bytes_read, (16u << 10) + kBlocks * 4096u);
}

}  // namespace
}  // namespace ostrevane::dat
