// Arguments of pow whose exact results lie very near a midpoint between two doubles without being
// one, made by construction: where the double-double evaluations cannot decide the rounding and
// the final path must. Shared by the tests, the digest, the campaign and the benchmark. Standard
// C++ only.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "portable_maths/internal/accurate_paths.h"
#include "seeded_random/splitmix64.h"

namespace ostrevane::portable_maths::hard_cases {

struct PowArguments {
  double x;
  double y;
};

using Random = seeded_random::SplitMix64;

// The square root of a modulo 2^m, for a = 1 mod 8 and 4 <= m <= 63: of the four roots, the one
// the bit-by-bit lifting gives (odd, below 2^m).
inline std::uint64_t square_root_modulo_power_of_two(std::uint64_t a, int m) {
  std::uint64_t r = 1;
  for (int i = 3; i < m; ++i) {
    const std::uint64_t mask = (std::uint64_t{1} << (i + 1)) - 1;
    if (((r * r - a) & mask) != 0) r += std::uint64_t{1} << (i - 1);
  }
  return r & ((std::uint64_t{1} << m) - 1);
}

// x^2 = X^2 2^(2a) with X odd: its bit u (the half of the result's quantum) set, the bits below
// it t, a small number = 1 mod 8. The square lies t 2^(2a) from a midpoint, a relative
// 2^-106 t at most: X^2 = 2^u + t modulo 2^(u + 1), that is X = sqrt(2^u + t) modulo 2^u. Normal
// results keep 53 bits of X^2 (u = 51 or 52, over binades 2^-1000 to 2^1000); subnormal ones
// keep fewer (u odd from 3 to 51, x^2 below 2^-1022).
inline std::vector<PowArguments> squares_near_midpoints(Random& random, int count) {
  std::vector<PowArguments> cases;
  while (static_cast<int>(cases.size()) < count) {
    const bool subnormal = cases.size() % 3 == 2;
    const int u = subnormal ? 3 + 2 * static_cast<int>(random.next() % 25)
                            : 51 + static_cast<int>(random.next() % 2);
    // t below 2^u: 1 + 8 i for i below 64, or below 2^(u - 3) for the smallest u.
    const std::uint64_t t = 1 + 8 * (random.next() % (u >= 9 ? 64 : std::uint64_t{1} << (u - 3)));
    const std::uint64_t root = square_root_modulo_power_of_two((std::uint64_t{1} << u) + t, u + 1) &
                               ((std::uint64_t{1} << u) - 1);
    if (subnormal) {
      // x = X 2^a with 2a = -1075 - u: the quantum 2^-1074 is bit u + 1 of X^2; X^2 < 2^(u + 53)
      // keeps the result below 2^-1022.
      const int top = (u + 53) / 2;
      const std::uint64_t x_odd = root + ((random.next() % (std::uint64_t{1} << (top - u))) << u);
      cases.push_back({std::ldexp(static_cast<double>(x_odd), (-1075 - u) / 2), 2.0});
    } else {
      // X of 53 bits, with X^2 of 106 bits (X >= 2^52.5) for u = 52 and of 105 bits for 51.
      const std::uint64_t x_odd = root + ((random.next() % (std::uint64_t{1} << (53 - u))) << u);
      constexpr std::uint64_t kSqrtTwo = 6369051672525773;  // ceil(2^52.5)
      if (x_odd < (std::uint64_t{1} << 52) || (x_odd >= kSqrtTwo) != (u == 52)) continue;
      const int a = static_cast<int>(random.next() % 1000) - 552;
      cases.push_back({std::ldexp(static_cast<double>(x_odd), a), 2.0});
    }
  }
  return cases;
}

// sqrt(x) near the midpoint mu = M 2^b (M odd, 54 bits): x = (M^2 - t) 2^(2b) with
// M^2 = t modulo 2^s, so that M^2 - t = X 2^s with X below 2^53; sqrt(x) lies about t / (2 M)
// 2^b below mu (above it for t < 0), a relative 2^-107 |t| or so. t = 1 mod 8, |t| < 2^9.
inline std::vector<PowArguments> square_roots_near_midpoints(Random& random, int count) {
  std::vector<PowArguments> cases;
  while (static_cast<int>(cases.size()) < count) {
    const int s = 54 + static_cast<int>(random.next() % 2);
    const std::uint64_t magnitude = random.next() % 64;
    // t = 1 + 8 magnitude, or -(7 + 8 magnitude): both are 1 modulo 8.
    const bool negative = random.next() % 2 == 0;
    const std::uint64_t t_modular = negative ? 0 - (7 + 8 * magnitude) : 1 + 8 * magnitude;
    const std::uint64_t root =
        square_root_modulo_power_of_two(t_modular & ((std::uint64_t{1} << s) - 1), s);
    const std::uint64_t m =
        (random.next() % 2 == 0 ? root : 0 - root) & ((std::uint64_t{1} << 54) - 1);
    if (m < (std::uint64_t{1} << 53)) continue;
    // M^2 in two 64-bit halves from 32-bit pieces, then M^2 - t shifted right by s.
    const std::uint64_t m_low = m & 0xFFFFFFFF;
    const std::uint64_t m_high = m >> 32;
    const std::uint64_t cross = m_low * m_high;
    std::uint64_t low = m_low * m_low;
    std::uint64_t high = m_high * m_high + (cross >> 31);
    const std::uint64_t cross_low = cross << 33;
    low += cross_low;
    if (low < cross_low) ++high;
    const std::uint64_t t_low = negative ? 7 + 8 * magnitude : 1 + 8 * magnitude;
    if (negative) {
      low += t_low;
      if (low < t_low) ++high;
    } else {
      if (low < t_low) --high;
      low -= t_low;
    }
    const std::uint64_t significand = (high << (64 - s)) | (low >> s);
    if (significand >= (std::uint64_t{1} << 53)) continue;
    const int b = static_cast<int>(random.next() % 900) - 450;
    cases.push_back({std::ldexp(static_cast<double>(significand), s + 2 * b), 0.5});
  }
  return cases;
}

// x = 1 - j 2^-53 or 1 + j 2^-52 (j = 1 .. max_j), y = n/2 and n/4 for odd n from -max_n to
// max_n: x^y = 1 - n j 2^-54 + ... (or 1 + n j 2^-53 + ...), within about (n j)^2 2^-110 of
// a midpoint whenever n j is odd.
inline std::vector<PowArguments> near_one_fractional_powers(int max_j, int max_n) {
  std::vector<PowArguments> cases;
  for (int j = 1; j <= max_j; ++j) {
    for (int n = -max_n; n <= max_n; n += 2) {
      for (const double x : {1.0 - j * 0x1p-53, 1.0 + j * 0x1p-52}) {
        cases.push_back({x, n / 2.0});
        cases.push_back({x, n / 4.0});
      }
    }
  }
  return cases;
}

// The pairs of near_one_fractional_powers that only the final path's evaluation decides.
inline std::vector<PowArguments> near_one_pairs_decided_by_evaluation(int max_j, int max_n) {
  std::vector<PowArguments> cases;
  for (const PowArguments& c : near_one_fractional_powers(max_j, max_n)) {
    if (detail::pow_path(c.x, c.y) == detail::PowPath::kEvaluation) cases.push_back(c);
  }
  return cases;
}

}  // namespace ostrevane::portable_maths::hard_cases
