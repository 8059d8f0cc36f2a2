// Checks the portable functions against MPFR outside the test suite:
//
//   campaign exhaustive atanf|sincosf PART PARTS
//       every float x >= 0 in the chunks of 2^16 floats numbered PART modulo PARTS (so PARTS
//       processes share the work evenly), against MPFR rounded to float, and
//       f(-x) against -f(x) (atanf, sinf) or f(x) (cosf) bit for bit (for atanf and x >= 1,
//       runs of equal results are certified together, see AtanRuns);
//   campaign atan2f COUNT SEED       random pairs in several regimes, and atan2f(-y, x)
//                                    against -atan2f(y, x);
//   campaign pow COUNT SEED          random pairs in several regimes;
//   campaign near-midpoints COUNT SEED
//                                    pow on constructed pairs whose results lie near midpoints
//                                    (hard_pow_cases.h): COUNT squares and COUNT square roots,
//                                    and the bases next to 1, with the step that decided each and
//                                    the precision the final path's evaluation needs.
//
// Prints the number of results that are not correctly rounded (and the first few of them).
// Built and run by run_campaign.sh beside this file; not part of the build or of CI.
#include <mpfr.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "portable_maths/atan2f.h"
#include "portable_maths/atanf.h"
#include "portable_maths/internal/accurate_paths.h"
#include "portable_maths/pow.h"
#include "portable_maths/sincosf.h"
#include "portable_maths/tools/hard_pow_cases.h"
#include "seeded_random/xorshift_multiply.h"

namespace pm = ostrevane::portable_maths;

namespace {

std::uint32_t fbits(float f) { return std::bit_cast<std::uint32_t>(f); }
std::uint64_t dbits(double d) { return std::bit_cast<std::uint64_t>(d); }

// Correctly rounded float results from MPFR.
class FloatReference {
 public:
  FloatReference() {
    mpfr_init2(x_, 24);
    mpfr_init2(y_, 24);
    mpfr_init2(r_, 24);
    mpfr_init2(r2_, 24);
  }
  ~FloatReference() { mpfr_clears(x_, y_, r_, r2_, static_cast<mpfr_ptr>(nullptr)); }
  float atan(float x) {
    Range range;
    mpfr_set_flt(x_, x, MPFR_RNDN);
    const int inexact = mpfr_atan(r_, x_, MPFR_RNDN);
    return finish(r_, inexact);
  }
  float atan2(float y, float x) {
    Range range;
    mpfr_set_flt(y_, y, MPFR_RNDN);
    mpfr_set_flt(x_, x, MPFR_RNDN);
    const int inexact = mpfr_atan2(r_, y_, x_, MPFR_RNDN);
    return finish(r_, inexact);
  }
  void sin_cos(float x, float* s, float* c) {
    Range range;
    mpfr_set_flt(x_, x, MPFR_RNDN);
    const int inexact = mpfr_sin_cos(r_, r2_, x_, MPFR_RNDN);
    // mpfr_sin_cos returns s + 4 c, s and c being 0 for an exact result, 1 for one rounded
    // up and 2 for one rounded down.
    const int is = inexact & 3;
    const int ic = (inexact >> 2) & 3;
    *s = finish(r_, is == 0 ? 0 : (is == 1 ? 1 : -1));
    *c = finish(r2_, ic == 0 ? 0 : (ic == 1 ? 1 : -1));
  }

 private:
  // Single-precision exponent range for the duration of one evaluation.
  struct Range {
    mpfr_exp_t emin = mpfr_get_emin();
    mpfr_exp_t emax = mpfr_get_emax();
    Range() {
      mpfr_set_emin(-148);
      mpfr_set_emax(128);
    }
    ~Range() {
      mpfr_set_emin(emin);
      mpfr_set_emax(emax);
    }
  };
  static float finish(mpfr_t r, int inexact) {
    inexact = mpfr_check_range(r, inexact, MPFR_RNDN);
    mpfr_subnormalize(r, inexact, MPFR_RNDN);
    return mpfr_get_flt(r, MPFR_RNDN);
  }
  mpfr_t x_, y_, r_, r2_;
};

// Correctly rounded double pow from MPFR.
double reference_pow(double x, double y) {
  static mpfr_t mx, my, mr;
  static bool ready = false;
  if (!ready) {
    mpfr_init2(mx, 53);
    mpfr_init2(my, 53);
    mpfr_init2(mr, 53);
    ready = true;
  }
  const mpfr_exp_t emin = mpfr_get_emin();
  const mpfr_exp_t emax = mpfr_get_emax();
  mpfr_set_emin(-1073);
  mpfr_set_emax(1024);
  mpfr_set_d(mx, x, MPFR_RNDN);
  mpfr_set_d(my, y, MPFR_RNDN);
  int inexact = mpfr_pow(mr, mx, my, MPFR_RNDN);
  inexact = mpfr_check_range(mr, inexact, MPFR_RNDN);
  mpfr_subnormalize(mr, inexact, MPFR_RNDN);
  const double r = mpfr_get_d(mr, MPFR_RNDN);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  return r;
}

// For x >= 1 many consecutive floats x share atan(x) rounded (all x beyond 2^25 round to
// pi/2), so runs of equal results are certified at once: atan is increasing, so every x of
// [first, last] has atan(x) strictly between the midpoints m_low < f < m_high around f when
// first > tan(m_low) and last < tan(m_high) (or m_high >= pi/2). Each comparison takes MPFR's
// tan of the midpoint (exact in double) rounded down and up, at growing precision until the two
// bound x on one side (atan of a float is never a midpoint, so it always ends).
class AtanRuns {
 public:
  AtanRuns() {
    mpfr_init2(half_pi_, 256);
    mpfr_const_pi(half_pi_, MPFR_RNDN);
    mpfr_div_2ui(half_pi_, half_pi_, 1, MPFR_RNDN);
  }
  ~AtanRuns() { mpfr_clear(half_pi_); }

  bool correct(float f, float first, float last) {
    const float below = std::bit_cast<float>(fbits(f) - 1);
    const float above = std::bit_cast<float>(fbits(f) + 1);
    const double m_low = (static_cast<double>(below) + f) * 0.5;
    const double m_high = (static_cast<double>(f) + above) * 0.5;
    if (mpfr_cmp_d(half_pi_, m_low) <= 0) return false;  // atan(x) < pi/2 <= m_low
    if (compare_with_tan(first, m_low) <= 0) return false;
    if (mpfr_cmp_d(half_pi_, m_high) <= 0) return true;  // tan(m_high) is past every x
    return compare_with_tan(last, m_high) < 0;
  }

 private:
  // The sign of x - tan(m), or 0 when 4096 bits do not tell.
  static int compare_with_tan(double x, double m) {
    for (mpfr_prec_t precision = 64; precision <= 4096; precision *= 2) {
      mpfr_t mm, low, high;
      mpfr_init2(mm, 53);
      mpfr_inits2(precision, low, high, static_cast<mpfr_ptr>(nullptr));
      mpfr_set_d(mm, m, MPFR_RNDN);
      mpfr_tan(low, mm, MPFR_RNDD);
      mpfr_tan(high, mm, MPFR_RNDU);
      const int sign = mpfr_cmp_d(low, x) > 0 ? -1 : (mpfr_cmp_d(high, x) < 0 ? 1 : 0);
      mpfr_clears(mm, low, high, static_cast<mpfr_ptr>(nullptr));
      if (sign != 0) return sign;
    }
    return 0;
  }

  mpfr_t half_pi_;
};

// The function the exhaustive campaign checks (one place, so that a deliberately broken copy
// can show that the campaign catches errors).
float atanf_under_test(float x) { return pm::atanf(x); }

bool same_float(float got, float want) {
  if (want != want) return fbits(got) == 0x7FC00000u;
  return fbits(got) == fbits(want);
}

bool same_double(double got, double want) {
  if (want != want) return dbits(got) == 0x7FF8000000000000ull;
  return dbits(got) == dbits(want);
}

struct Tally {
  std::uint64_t checked = 0;
  std::uint64_t wrong = 0;
  std::uint64_t asymmetric = 0;
  void report(const char* what) const {
    std::printf("%s: %llu checked, %llu not correctly rounded, %llu asymmetric\n", what,
                static_cast<unsigned long long>(checked), static_cast<unsigned long long>(wrong),
                static_cast<unsigned long long>(asymmetric));
  }
};

void note_float(Tally& tally, const char* name, float x, float got, float want) {
  ++tally.checked;
  if (same_float(got, want)) return;
  if (++tally.wrong <= 20) {
    std::printf("  %s(%a [0x%08x]) = %a, correctly rounded %a\n", name, static_cast<double>(x),
                fbits(x), static_cast<double>(got), static_cast<double>(want));
  }
}

int exhaustive(const std::string& function, unsigned part, unsigned parts) {
  FloatReference reference;
  AtanRuns atan_runs;
  Tally tally;
  Tally cos_tally;
  std::uint64_t certified_in_runs = 0;
  if (function == "atanf") {
    // The run certificate must accept the right result and reject its neighbours.
    for (float x : {1.0f, 1.5f, 100.0f, 3.0e7f, 1e38f}) {
      const float f = reference.atan(x);
      const bool right = atan_runs.correct(f, x, x);
      const bool low = atan_runs.correct(std::bit_cast<float>(fbits(f) - 1), x, x);
      const bool high = atan_runs.correct(std::bit_cast<float>(fbits(f) + 1), x, x);
      if (!right || low || high) {
        std::printf("run certificate wrong at %a\n", static_cast<double>(x));
        return 1;
      }
    }
  }
  const auto start = std::chrono::steady_clock::now();
  // The 2^15 chunks of 2^16 floats in a scrambled order (an odd multiplier permutes them), so
  // that the progress lines printed on the way describe samples spread over all magnitudes.
  for (std::uint32_t step = 0; step <= 0x7FFFu; ++step) {
    const std::uint32_t chunk = (step * 0x2F3Bu) & 0x7FFFu;
    if (step % parts != part) continue;
    if (step / parts % 512 == 511) {
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("progress: %u of %u chunks after %.0f s\n", step / parts,
                  (0x8000u + parts - 1 - part) / parts, seconds);
      tally.report(function == "atanf" ? "  atanf" : "  sinf");
      if (function != "atanf") cos_tally.report("  cosf");
      std::fflush(stdout);
    }
    // atanf: the current run of finite x >= 1 with equal results, checked when it ends.
    std::uint32_t run_first = 0;
    std::uint32_t run_last = 0;
    float run_result = 0.0f;
    bool run_open = false;
    auto close_run = [&] {
      if (!run_open) return;
      run_open = false;
      const std::uint64_t length = run_last - run_first + 1;
      if (atan_runs.correct(run_result, std::bit_cast<float>(run_first),
                            std::bit_cast<float>(run_last))) {
        tally.checked += length;
        certified_in_runs += length;
        return;
      }
      for (std::uint32_t b = run_first; b <= run_last; ++b) {
        const float x = std::bit_cast<float>(b);
        note_float(tally, "atanf", x, atanf_under_test(x), reference.atan(x));
      }
    };
    for (std::uint32_t low = 0; low <= 0xFFFFu; ++low) {
      const std::uint32_t bits = (chunk << 16) | low;
      const float x = std::bit_cast<float>(bits);
      const float minus_x = std::bit_cast<float>(bits | 0x80000000u);
      const bool nan = bits > 0x7F800000u;
      if (function == "atanf") {
        const float got = atanf_under_test(x);
        const float got_minus = atanf_under_test(minus_x);
        if (fbits(got_minus) != (nan ? fbits(got) : (fbits(got) ^ 0x80000000u))) ++tally.asymmetric;
        if (bits >= 0x3F800000u && bits < 0x7F800000u) {  // finite x >= 1
          if (run_open && fbits(got) == fbits(run_result)) {
            run_last = bits;
          } else {
            close_run();
            run_open = true;
            run_first = run_last = bits;
            run_result = got;
          }
          continue;
        }
        close_run();
        if (nan) {
          ++tally.checked;
          if (fbits(got) != 0x7FC00000u) ++tally.wrong;
          continue;
        }
        note_float(tally, "atanf", x, got, reference.atan(x));
      } else {
        float s, c, s_minus, c_minus;
        pm::sincosf(x, &s, &c);
        pm::sincosf(minus_x, &s_minus, &c_minus);
        // sin(+-inf) is NaN too, the same for both signs.
        const bool nan_result = bits >= 0x7F800000u;
        if (fbits(s_minus) != (nan_result ? fbits(s) : (fbits(s) ^ 0x80000000u))) {
          ++tally.asymmetric;
        }
        if (fbits(c_minus) != fbits(c)) ++cos_tally.asymmetric;
        if (nan || bits == 0x7F800000u) {
          ++tally.checked;
          ++cos_tally.checked;
          if (fbits(s) != 0x7FC00000u) ++tally.wrong;
          if (fbits(c) != 0x7FC00000u) ++cos_tally.wrong;
          continue;
        }
        float want_s, want_c;
        reference.sin_cos(x, &want_s, &want_c);
        note_float(tally, "sinf", x, s, want_s);
        note_float(cos_tally, "cosf", x, c, want_c);
      }
    }
    close_run();
  }
  if (function == "atanf") {
    std::printf("(%llu of them certified by runs of equal results)\n",
                static_cast<unsigned long long>(certified_in_runs));
    tally.report("atanf");
  } else {
    tally.report("sinf");
    cos_tally.report("cosf");
  }
  return 0;
}

// A progress line and the tally so far, for campaigns stopped before their end.
void progress(const Tally& tally, const char* what, std::uint64_t done) {
  std::printf("progress: %llu pairs\n", static_cast<unsigned long long>(done));
  tally.report(what);
  std::fflush(stdout);
}

using Random = ostrevane::seeded_random::XorshiftMultiply;

float random_float(Random& random, int regime) {
  switch (regime) {
    case 0: return std::bit_cast<float>(random.u32());             // any bits
    case 1: return static_cast<float>(random.unit() * 2.0 - 1.0);  // quaternion components
    default: {                                                     // exponent within [-30, 30]
      const std::uint32_t e = 127 - 30 + random.u32() % 61;
      return std::bit_cast<float>((random.u32() & 0x807FFFFFu) | (e << 23));
    }
  }
}

int atan2f_campaign(std::uint64_t count, std::uint64_t seed) {
  FloatReference reference;
  Random random(seed);
  Tally tally;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (i % (1u << 22) == 0 && i != 0) progress(tally, "  atan2f", i);
    const int regime = static_cast<int>(i % 4);
    float y = random_float(random, regime == 3 ? 2 : regime);
    float x = random_float(random, regime == 3 ? 2 : regime);
    if (regime == 3) {  // nearly equal magnitudes, and nearly the ratios k/16
      const float k = static_cast<float>(random.u32() % 17);
      y = x * k / 16.0f;
      y = std::bit_cast<float>(std::bit_cast<std::uint32_t>(y) + (random.u32() % 9) - 4);
    }
    const float got = pm::atan2f(y, x);
    const float want = reference.atan2(y, x);
    const float got_minus = pm::atan2f(-y, x);
    if (fbits(got_minus) != (got != got ? fbits(got) : (fbits(got) ^ 0x80000000u))) {
      ++tally.asymmetric;
    }
    ++tally.checked;
    if (!same_float(got, want) && ++tally.wrong <= 20) {
      std::printf("  atan2f(%a, %a) = %a, correctly rounded %a\n", static_cast<double>(y),
                  static_cast<double>(x), static_cast<double>(got), static_cast<double>(want));
    }
  }
  tally.report("atan2f");
  return 0;
}

void random_pow_pair(Random& random, std::uint64_t i, double* x, double* y) {
  switch (i % 8) {
    case 0: {  // the bake: a ratio of two floats and t in [0, 1)
      const float a = static_cast<float>(0.1 + random.unit() * 8.0);
      const float b = static_cast<float>(0.1 + random.unit() * 8.0);
      *x = static_cast<double>(a) / static_cast<double>(b);
      *y = static_cast<double>(random.u32()) * 2.3283064e-10;
      return;
    }
    case 1: {  // any positive x, y with a result in range
      *x = std::bit_cast<double>((random.next() >> 2) + 0x0010000000000000ull);
      if (*x > 1e300) *x = 1.0 + random.unit();
      const double lx = static_cast<double>((std::bit_cast<std::uint64_t>(*x) >> 52)) - 1023.0;
      const double span = 1100.0 / (lx < 0 ? -lx : (lx == 0 ? 1.0 : lx));
      *y = (random.unit() * 2.0 - 1.0) * span;
      return;
    }
    case 2: {  // x near 1, large y
      *x = 1.0 + (random.unit() * 2.0 - 1.0) *
                     std::bit_cast<double>(
                         (static_cast<std::uint64_t>(1023 - 1 - random.u32() % 50) << 52));
      *y = (random.unit() * 2.0 - 1.0) * 1e6;
      return;
    }
    case 3: {  // integer y, negative x too
      *x = (random.unit() * 4.0 - 2.0) * 1.5;
      *y = static_cast<double>(static_cast<int>(random.u32() % 129) - 64);
      return;
    }
    case 4: {  // y = n/2^k, x a perfect power: exact results and midpoints
      const std::uint64_t w = 3 + 2 * (random.u32() % 200000);
      const int k = static_cast<int>(random.u32() % 3);
      std::uint64_t m = w;
      for (int j = 0; j < k; ++j) m = m * m < (1ull << 53) ? m * m : m;
      *x = static_cast<double>(m) *
           std::bit_cast<double>(static_cast<std::uint64_t>(1023 - 40 + random.u32() % 80) << 52);
      *y = static_cast<double>(1 + random.u32() % 12) / static_cast<double>(1 << k);
      return;
    }
    case 5: {  // subnormal and near-overflow results
      *x = 0.5 + random.unit() * 1.5;
      if (*x == 1.0) *x = 1.5;
      const double target =
          (random.u32() & 1) ? -1074.5 + random.unit() * 60.0 : 1024.0 - random.unit() * 4.0;
      // y with x^y near 2^target: log2 x ~ (bits exponent + mantissa) crude.
      double lx = 0;
      for (double t = *x; t >= 2.0; t *= 0.5) lx += 1.0;
      lx += (*x < 1.0 ? -(1.0 - *x) * 1.4426950408889634 : (*x - 1.0) * 1.4426950408889634 * 0.8);
      *y = target / lx;
      return;
    }
    case 6: {  // subnormal x
      *x = std::bit_cast<double>(random.next() >> 12);
      *y = random.unit() * 1.2 - 0.1;
      return;
    }
    default: {  // any bits
      *x = std::bit_cast<double>(random.next());
      *y = std::bit_cast<double>(random.next() >> (random.u32() % 4 == 0 ? 0 : 2));
      return;
    }
  }
}

int pow_campaign(std::uint64_t count, std::uint64_t seed) {
  Random random(seed);
  Tally tally;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (i % (1u << 20) == 0 && i != 0) progress(tally, "  pow", i);
    double x, y;
    random_pow_pair(random, i, &x, &y);
    const double got = pm::pow(x, y);
    const double want = reference_pow(x, y);
    ++tally.checked;
    if (!same_double(got, want) && ++tally.wrong <= 20) {
      std::printf("  pow(%a, %a) = %a, correctly rounded %a\n", x, y, got, want);
    }
  }
  tally.report("pow");  // (no symmetry checked)
  return 0;
}

// Whether x^y is exactly a number of at most 54 bits: a double or a midpoint.
bool exact_at_54_bits(double x, double y) {
  mpfr_t mx, my, mr;
  mpfr_inits2(53, mx, my, static_cast<mpfr_ptr>(nullptr));
  mpfr_init2(mr, 54);
  mpfr_set_d(mx, x, MPFR_RNDN);
  mpfr_set_d(my, y, MPFR_RNDN);
  const bool exact = mpfr_pow(mr, mx, my, MPFR_RNDN) == 0;
  mpfr_clears(mx, my, mr, static_cast<mpfr_ptr>(nullptr));
  return exact;
}

int near_midpoints_campaign(std::uint64_t count, std::uint64_t seed) {
  namespace hard = pm::hard_cases;
  hard::Random random(seed);
  struct Family {
    const char* name;
    std::vector<hard::PowArguments> cases;
  };
  const int n = static_cast<int>(count);
  const Family families[] = {
      {"squares", hard::squares_near_midpoints(random, n)},
      {"square roots", hard::square_roots_near_midpoints(random, n)},
      {"next to 1", hard::near_one_fractional_powers(64, 1001)},
  };
  for (const Family& family : families) {
    Tally tally;
    std::uint64_t paths[5] = {};
    int most_bits = 0;
    std::uint64_t evaluated = 0;
    std::uint64_t evaluation_wrong = 0;
    // Processor time, which other work on the machine leaves alone.
    const std::clock_t start = std::clock();
    for (const hard::PowArguments& c : family.cases) {
      volatile double sink = pm::pow(c.x, c.y);
      static_cast<void>(sink);
    }
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    for (const hard::PowArguments& c : family.cases) {
      const double got = pm::pow(c.x, c.y);
      const double want = reference_pow(c.x, c.y);
      ++tally.checked;
      if (!same_double(got, want) && ++tally.wrong <= 20) {
        std::printf("  pow(%a, %a) = %a, correctly rounded %a\n", c.x, c.y, got, want);
      }
      ++paths[static_cast<int>(pm::detail::pow_path(c.x, c.y))];
      if (exact_at_54_bits(c.x, c.y)) continue;
      int bits = 0;
      ++evaluated;
      if (!same_double(pm::detail::pow_evaluated(c.x, c.y, 8, &bits), want)) ++evaluation_wrong;
      if (bits > most_bits) most_bits = bits;
    }
    tally.report(family.name);
    std::printf(
        "  %s: decided by the fast path %llu, the accurate path %llu, a power of two %llu, the "
        "exact comparison %llu, the evaluation %llu; %.0f ns of processor time per call\n",
        family.name, static_cast<unsigned long long>(paths[0]),
        static_cast<unsigned long long>(paths[1]), static_cast<unsigned long long>(paths[2]),
        static_cast<unsigned long long>(paths[3]), static_cast<unsigned long long>(paths[4]),
        seconds * 1e9 / static_cast<double>(family.cases.size()));
    std::printf(
        "  %s: evaluation alone: %llu results, %llu not correctly rounded, at most %d bits\n",
        family.name, static_cast<unsigned long long>(evaluated),
        static_cast<unsigned long long>(evaluation_wrong), most_bits);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "exhaustive") == 0) {
    return exhaustive(argv[2], static_cast<unsigned>(std::atoi(argv[3])),
                      static_cast<unsigned>(std::atoi(argv[4])));
  }
  if (argc == 4 && std::strcmp(argv[1], "atan2f") == 0) {
    return atan2f_campaign(std::strtoull(argv[2], nullptr, 10),
                           std::strtoull(argv[3], nullptr, 10));
  }
  if (argc == 4 && std::strcmp(argv[1], "pow") == 0) {
    return pow_campaign(std::strtoull(argv[2], nullptr, 10), std::strtoull(argv[3], nullptr, 10));
  }
  if (argc == 4 && std::strcmp(argv[1], "near-midpoints") == 0) {
    return near_midpoints_campaign(std::strtoull(argv[2], nullptr, 10),
                                   std::strtoull(argv[3], nullptr, 10));
  }
  std::fprintf(stderr,
               "usage: campaign exhaustive atanf|sincosf PART PARTS\n"
               "       campaign atan2f|pow|near-midpoints COUNT SEED\n");
  return 2;
}
