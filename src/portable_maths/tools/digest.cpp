// Prints a digest of the portable functions' results over fixed arguments, to compare builds:
// compilers, optimisation levels, instruction sets, operating systems and processors. Every
// build must print the lines of digest.expected. Standard C++ only; the target
// portable-maths-digest, or by hand (one line):
//
//   g++ -std=c++23 -O2 -Isrc src/portable_maths/*.cpp src/portable_maths/tools/digest.cpp
//       -o digest && ./digest

// clang-format off: the floating-point settings hold from here on, so they come first.
#include "portable_maths/strict_floating_point.h"
// clang-format on

#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "portable_maths/atan2f.h"
#include "portable_maths/atanf.h"
#include "portable_maths/pow.h"
#include "portable_maths/sincosf.h"
#include "portable_maths/tools/hard_pow_cases.h"

namespace pm = ostrevane::portable_maths;

namespace {

// 64-bit FNV-1a over the results' bits.
class Digest {
 public:
  void add(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      hash_ ^= (v >> (8 * i)) & 0xFF;
      hash_ *= 0x100000001B3ull;
    }
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

std::uint64_t state = 1;
std::uint64_t next() {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return state;
}

}  // namespace

int main() {
  Digest atan_digest, sin_digest, cos_digest, atan2_digest, pow_digest, hard_digest;
  // Every 97th float bit pattern (all signs, exponents, NaNs and infinities included).
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 97) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    atan_digest.add(std::bit_cast<std::uint32_t>(pm::atanf(x)));
    float s, c;
    pm::sincosf(x, &s, &c);
    sin_digest.add(std::bit_cast<std::uint32_t>(s));
    cos_digest.add(std::bit_cast<std::uint32_t>(c));
  }
  for (int i = 0; i < 10000000; ++i) {
    const std::uint64_t r = next();
    const float y = std::bit_cast<float>(static_cast<std::uint32_t>(r >> 32));
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(r));
    atan2_digest.add(std::bit_cast<std::uint32_t>(pm::atan2f(y, x)));
  }
  for (int i = 0; i < 5000000; ++i) {
    const std::uint64_t a = next();
    const std::uint64_t b = next();
    double x, y;
    switch (i % 3) {
      case 0:  // the bake's scale draws
        x = 1.0 + static_cast<double>(a >> 11) * 0x1p-53 * 3.0;
        y = static_cast<double>(static_cast<std::uint32_t>(b)) * 2.3283064e-10;
        break;
      case 1:  // x of any exponent, |y| up to 4
        x = std::bit_cast<double>((a >> 1) & 0x7FEFFFFFFFFFFFFFull);
        y = (static_cast<double>(b >> 11) * 0x1p-53 - 0.5) * 8.0;
        break;
      default:  // any bits
        x = std::bit_cast<double>(a);
        y = std::bit_cast<double>(b);
        break;
    }
    pow_digest.add(std::bit_cast<std::uint64_t>(pm::pow(x, y)));
  }
  // Results near midpoints, which the final path decides.
  namespace hard = pm::hard_cases;
  hard::Random random(7);
  std::vector<hard::PowArguments> hard_cases = hard::squares_near_midpoints(random, 3000);
  for (const auto& c : hard::square_roots_near_midpoints(random, 2000)) hard_cases.push_back(c);
  for (const auto& c : hard::near_one_fractional_powers(8, 301)) hard_cases.push_back(c);
  for (const auto& c : hard_cases) hard_digest.add(std::bit_cast<std::uint64_t>(pm::pow(c.x, c.y)));
  std::printf("atanf   %016llx\n", static_cast<unsigned long long>(atan_digest.value()));
  std::printf("sinf    %016llx\n", static_cast<unsigned long long>(sin_digest.value()));
  std::printf("cosf    %016llx\n", static_cast<unsigned long long>(cos_digest.value()));
  std::printf("atan2f  %016llx\n", static_cast<unsigned long long>(atan2_digest.value()));
  std::printf("pow     %016llx\n", static_cast<unsigned long long>(pow_digest.value()));
  std::printf("pow-near-midpoints %016llx\n", static_cast<unsigned long long>(hard_digest.value()));
  return 0;
}
