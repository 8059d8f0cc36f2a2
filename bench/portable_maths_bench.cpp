// The portable maths functions against the C library's on the scenery bake's kinds of
// arguments, and pow on arguments whose results lie near midpoints, where its final path decides.
// Each benchmark runs one function over a fixed set of arguments (4096 of the bake's kinds); the
// counter time_per_call is the CPU time per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "portable_maths/atan2f.h"
#include "portable_maths/atanf.h"
#include "portable_maths/pow.h"
#include "portable_maths/sincosf.h"
#include "portable_maths/tools/hard_pow_cases.h"

namespace {

namespace pm = ostrevane::portable_maths;

constexpr std::size_t kArguments = 4096;

// A fixed pseudo-random sequence, so every run measures the same arguments.
class Sequence {
 public:
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state_ >> 32);
  }
  // The bake's draw: a u32 times 2^-32 (rounded), in [0, 1).
  double draw() { return static_cast<double>(next()) * 2.3283064e-10; }
  float uniform(float low, float high) {
    return low + (high - low) * static_cast<float>(next() >> 8) * 0x1p-24f;
  }

 private:
  std::uint64_t state_ = 0x853c49e6748fea9bull;
};

struct Pair {
  double x;
  double y;
};

// pow(max_scale / min_scale, t) as the bake draws a scale.
std::vector<Pair> pow_bake() {
  Sequence s;
  std::vector<Pair> out;
  while (out.size() < kArguments) {
    const float min_scale = s.uniform(0.5f, 2.0f);
    const float max_scale = min_scale * s.uniform(1.0f, 4.0f);
    out.push_back({static_cast<double>(max_scale) / static_cast<double>(min_scale), s.draw()});
  }
  return out;
}

// Wider arguments: x in (0, 1000), y in (-20, 20).
std::vector<Pair> pow_wide() {
  Sequence s;
  std::vector<Pair> out;
  while (out.size() < kArguments) {
    out.push_back({s.draw() * 1000.0 + 1e-3, s.draw() * 40.0 - 20.0});
  }
  return out;
}

// Constructed results near midpoints (hard_pow_cases.h): squares (most decided by the exact
// comparison), square roots (all of them), and the pairs of bases next to 1 with half- and
// quarter-integer exponents that only the evaluation decides.
std::vector<Pair> pow_near_midpoints(int family) {
  namespace hard = pm::hard_cases;
  hard::Random random(11);
  std::vector<hard::PowArguments> cases;
  if (family == 0) cases = hard::squares_near_midpoints(random, static_cast<int>(kArguments));
  if (family == 1) cases = hard::square_roots_near_midpoints(random, static_cast<int>(kArguments));
  if (family == 2) cases = hard::near_one_pairs_decided_by_evaluation(64, 1001);
  std::vector<Pair> out;
  for (const hard::PowArguments& c : cases) out.push_back({c.x, c.y});
  return out;
}
std::vector<Pair> pow_squares_near_midpoints() { return pow_near_midpoints(0); }
std::vector<Pair> pow_square_roots_near_midpoints() { return pow_near_midpoints(1); }
std::vector<Pair> pow_evaluated_near_midpoints() { return pow_near_midpoints(2); }

// Headings: max_rotation degrees times the draw, in radians, rounded to float.
std::vector<float> headings(float factor) {
  Sequence s;
  std::vector<float> out;
  while (out.size() < kArguments) {
    const float max_rotation = static_cast<float>(s.next() % 361);
    const float heading =
        static_cast<float>(static_cast<double>(max_rotation) * s.draw() * 0.017453299835324287);
    out.push_back(heading * factor);
  }
  return out;
}

// Floats of every magnitude up to 2^40, positive and negative.
std::vector<float> large_angles() {
  Sequence s;
  std::vector<float> out;
  while (out.size() < kArguments) {
    out.push_back(std::ldexp(s.uniform(-1.0f, 1.0f), static_cast<int>(s.next() % 41)));
  }
  return out;
}

std::vector<std::pair<float, float>> quaternion_components() {
  Sequence s;
  std::vector<std::pair<float, float>> out;
  while (out.size() < kArguments) out.emplace_back(s.uniform(-1.0f, 1.0f), s.uniform(-1.0f, 1.0f));
  return out;
}

// Terrain slopes: sqrt(sx^2 + sy^2) for gradients up to 10.
std::vector<float> slopes() {
  Sequence s;
  std::vector<float> out;
  while (out.size() < kArguments) {
    const float sx = s.uniform(-10.0f, 10.0f);
    const float sy = s.uniform(-10.0f, 10.0f);
    out.push_back(std::sqrt(sx * sx + sy * sy));
  }
  return out;
}

// Seconds per call, printed with an SI prefix (n for nanoseconds).
void set_time_per_call(benchmark::State& state, std::size_t arguments) {
  state.counters["time_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(arguments),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename Arguments, typename Call>
void add(const std::string& name, Arguments arguments, Call call) {
  benchmark::RegisterBenchmark(name.c_str(), [arguments, call](benchmark::State& state) {
    for (auto _ : state) {
      for (const auto& a : arguments) call(a);
    }
    set_time_per_call(state, arguments.size());
  });
}

void register_all() {
  struct PowCase {
    const char* set;
    std::vector<Pair> (*make)();
  };
  for (const PowCase& c : {PowCase{"bake", pow_bake}, PowCase{"wide", pow_wide},
                           PowCase{"squares_near_midpoints", pow_squares_near_midpoints},
                           PowCase{"square_roots_near_midpoints", pow_square_roots_near_midpoints},
                           PowCase{"evaluated_near_midpoints", pow_evaluated_near_midpoints}}) {
    const std::vector<Pair> arguments = c.make();
    add(std::string("pow/") + c.set + "/portable", arguments,
        [](const Pair& p) { benchmark::DoNotOptimize(pm::pow(p.x, p.y)); });
    add(std::string("pow/") + c.set + "/libc", arguments,
        [](const Pair& p) { benchmark::DoNotOptimize(std::pow(p.x, p.y)); });
  }

  struct AngleCase {
    const char* set;
    std::vector<float> arguments;
  };
  for (const AngleCase& c :
       {AngleCase{"heading", headings(1.0f)}, AngleCase{"half_heading", headings(0.5f)},
        AngleCase{"large", large_angles()}}) {
    add(std::string("sincosf/") + c.set + "/portable", c.arguments, [](float h) {
      float s, co;
      pm::sincosf(h, &s, &co);
      benchmark::DoNotOptimize(s);
      benchmark::DoNotOptimize(co);
    });
    add(std::string("sincosf/") + c.set + "/libc", c.arguments, [](float h) {
      float s, co;
      ::sincosf(h, &s, &co);
      benchmark::DoNotOptimize(s);
      benchmark::DoNotOptimize(co);
    });
  }

  const auto quaternions = quaternion_components();
  add("atan2f/quaternion/portable", quaternions, [](const std::pair<float, float>& q) {
    benchmark::DoNotOptimize(pm::atan2f(q.first, q.second));
  });
  add("atan2f/quaternion/libc", quaternions, [](const std::pair<float, float>& q) {
    benchmark::DoNotOptimize(::atan2f(q.first, q.second));
  });

  const auto slope_arguments = slopes();
  add("atanf/slope/portable", slope_arguments,
      [](float s) { benchmark::DoNotOptimize(pm::atanf(s)); });
  add("atanf/slope/libc", slope_arguments, [](float s) { benchmark::DoNotOptimize(::atanf(s)); });
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
