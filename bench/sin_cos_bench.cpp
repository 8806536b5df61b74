// The host's sin and cos against the C library's (glibc here), in ns per call,
// on [-π, π], [-100, 100] and large arguments ([-1e22, 1e22], and uniform over
// the bit patterns of all finite doubles). Each benchmark cycles through 2^15
// fixed random arguments; its "slow share" counter is the fraction of our calls
// that the exact path finished (per argument for the pair). The run ends with
// the ratios ours / glibc; the target is at most 1.5 on the first two ranges.
// Pin it to one core (taskset) on a loaded machine.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "host/crmath/sin_cos.h"
#include "host/runtime/mathutil.h"

namespace {

constexpr int kArguments = 1 << 15;  // a power of two: the index wraps with a mask

enum class Range { kPi, kHundred, kLarge, kEveryDouble };

std::vector<double> arguments(Range range) {
  std::mt19937_64 rng(1234);
  const double radius = range == Range::kPi        ? 3.141592653589793
                        : range == Range::kHundred ? 100.0
                                                   : 1e22;
  std::uniform_real_distribution<double> uniform(-radius, radius);
  std::vector<double> xs;
  while (xs.size() < kArguments) {
    const double x = range == Range::kEveryDouble ? std::bit_cast<double>(rng()) : uniform(rng);
    if (std::isfinite(x)) xs.push_back(x);
  }
  return xs;
}

// The C library's, called through a pointer so that nothing is folded or
// vectorised that ours could not be.
double (*volatile glibc_sin)(double) = [](double x) { return std::sin(x); };
double (*volatile glibc_cos)(double) = [](double x) { return std::cos(x); };

template <typename F>
void run(benchmark::State& state, Range range, F f, bool ours) {
  const std::vector<double> xs = arguments(range);
  const std::uint64_t slow_before = varnholt::sin_cos_slow_path_count();
  unsigned i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(xs[i]));
    i = (i + 1) & (kArguments - 1);
  }
  if (ours) {
    const double calls = static_cast<double>(state.iterations());
    state.counters["slow share"] =
        static_cast<double>(varnholt::sin_cos_slow_path_count() - slow_before) / calls;
  }
}

void BM_OurSin(benchmark::State& state) {
  run(state, static_cast<Range>(state.range(0)), varnholt::correctly_rounded_sin, true);
}
void BM_GlibcSin(benchmark::State& state) {
  const auto f = glibc_sin;
  run(state, static_cast<Range>(state.range(0)), f, false);
}
void BM_OurCos(benchmark::State& state) {
  run(state, static_cast<Range>(state.range(0)), varnholt::correctly_rounded_cos, true);
}
void BM_GlibcCos(benchmark::State& state) {
  const auto f = glibc_cos;
  run(state, static_cast<Range>(state.range(0)), f, false);
}

// Both of one argument: the pair, and the blocks' pattern of sin then cos
// through the model's imports (the second call finds its result in the memo).
// Against BM_OurSin + BM_OurCos.
void BM_OurSinCosPair(benchmark::State& state) {
  run(
      state, static_cast<Range>(state.range(0)),
      [](double x) {
        const varnholt::SinCos y = varnholt::correctly_rounded_sin_cos(x);
        return y.sin + y.cos;
      },
      true);
}
void BM_ImportedSinThenCos(benchmark::State& state) {
  run(
      state, static_cast<Range>(state.range(0)),
      [](double x) { return muDoubleScalarSin(x) + muDoubleScalarCos(x); }, true);
}

// 0: [-π, π], 1: [-100, 100], 2: [-1e22, 1e22], 3: every finite double
BENCHMARK(BM_OurSin)->DenseRange(0, 3);
BENCHMARK(BM_GlibcSin)->DenseRange(0, 3);
BENCHMARK(BM_OurCos)->DenseRange(0, 3);
BENCHMARK(BM_GlibcCos)->DenseRange(0, 3);
BENCHMARK(BM_OurSinCosPair)->DenseRange(0, 3);
BENCHMARK(BM_ImportedSinThenCos)->DenseRange(0, 3);

}  // namespace

int main(int argc, char** argv) {
  // The targets: at most 1.5 times glibc on the two ordinary ranges (the large
  // arguments have none; their times are in the table).
  std::vector<bench::Ratio> ratios;
  const char* ranges[] = {"[-pi, pi]", "[-100, 100]"};
  for (int r = 0; r < 2; ++r) {
    const std::string arg = "/" + std::to_string(r);
    ratios.push_back({"BM_OurSin" + arg, "BM_GlibcSin" + arg, "",  // no interleaved passes
                      std::string("sin, ours against glibc's, ") + ranges[r], 1.5});
    ratios.push_back({"BM_OurCos" + arg, "BM_GlibcCos" + arg, "",
                      std::string("cos, ours against glibc's, ") + ranges[r], 1.5});
  }
  return bench::run_with_ratios(argc, argv, ratios);
}
