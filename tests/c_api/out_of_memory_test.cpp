// Running out of memory anywhere inside a call of the C interface: the call's allocations fail from
// the first, the second, ... (every one of the first 64, then points spread over the rest), and
// each time the call returns OSTREVANE_ERROR_OUT_OF_MEMORY with its error, leaving nothing
// allocated, until it has enough and succeeds. The allocations are this program's:
// it replaces operator new, which the library's code calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "demo_world/demo_world.h"
#include "ostrevane/ostrevane.h"

namespace {

// Allocations left before the next one fails; negative: no limit.
std::atomic<long> allocations_left{-1};

}  // namespace

// The replacements take memory from malloc and give it back with free, a pairing that GCC's
// check of matching allocation and release functions cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  long left = allocations_left.load();
  while (left > 0 && !allocations_left.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace {

// Runs `call` with 0, 1, 2, ... allocations allowed (then about 6% more each time) until it
// succeeds; every failure before must
// be OSTREVANE_ERROR_OUT_OF_MEMORY with the report of running out of memory. Returns the number
// of allocations the call needed.
long sweep(const std::function<ostrevane_status(ostrevane_error**)>& call) {
  constexpr long kMostAllocations = 200000;
  for (long allowed = 0; allowed < kMostAllocations; allowed += std::max(1L, allowed / 16)) {
    ostrevane_error* error = nullptr;
    allocations_left = allowed;
    const ostrevane_status status = call(&error);
    allocations_left = -1;
    if (status == OSTREVANE_OK) {
      EXPECT_EQ(error, nullptr);
      return allowed;
    }
    EXPECT_EQ(status, OSTREVANE_ERROR_OUT_OF_MEMORY) << "with " << allowed << " allocations";
    EXPECT_EQ(ostrevane_error_status(error), OSTREVANE_ERROR_OUT_OF_MEMORY);
    EXPECT_EQ(std::string(ostrevane_error_message(error)).rfind("out of memory", 0), 0u)
        << ostrevane_error_message(error);
    ostrevane_error_free(error);
    if (status != OSTREVANE_ERROR_OUT_OF_MEMORY) return -1;
  }
  ADD_FAILURE() << "the call never succeeded";
  return -1;
}

TEST(CInterface, EveryAllocationThatFailsIsReportedAsOutOfMemory) {
  const ostrevane::demo_world::DemoWorld demo = ostrevane::demo_world::make_demo_world({});
  ostrevane_world* world = nullptr;
  EXPECT_GT(sweep([&](ostrevane_error** error) {
              return ostrevane_world_open_memory(demo.portal.data(), demo.portal.size(),
                                                 demo.cell.data(), demo.cell.size(), &world, error);
            }),
            0);
  ASSERT_NE(world, nullptr);

  ostrevane_placement* placements = nullptr;
  std::size_t count = 0;
  EXPECT_GT(sweep([&](ostrevane_error** error) {
              return ostrevane_bake_landblock(world, 0xA9B4, OSTREVANE_MATHS_PORTABLE, &placements,
                                              &count, error);
            }),
            0);
  ASSERT_GT(count, 0u);

  char* line = nullptr;
  EXPECT_GT(sweep([&](ostrevane_error** error) {
              return ostrevane_format_line(&placements[0], OSTREVANE_FLOATS_EXACT, &line, error);
            }),
            0);
  ASSERT_NE(line, nullptr);
  ostrevane_string_free(line);
  ostrevane_placements_free(placements);

  char* json = nullptr;
  EXPECT_GT(sweep([&](ostrevane_error** error) {
              return ostrevane_record_json(world, OSTREVANE_PORTAL, 0x13000000u,
                                           OSTREVANE_JSON_COMPACT, &json, error);
            }),
            0);
  ASSERT_NE(json, nullptr);
  ostrevane_string_free(json);

  // Refusing an argument allocates its error, which may fail too.
  EXPECT_GE(sweep([&](ostrevane_error** error) {
              const ostrevane_status status = ostrevane_bake_landblock(
                  world, 0x10000u, OSTREVANE_MATHS_SYSTEM, &placements, &count, error);
              if (status != OSTREVANE_ERROR_INVALID_ARGUMENT) return status;
              ostrevane_error_free(*error);
              *error = nullptr;
              return OSTREVANE_OK;
            }),
            0);
  ostrevane_world_free(world);
}

}  // namespace
