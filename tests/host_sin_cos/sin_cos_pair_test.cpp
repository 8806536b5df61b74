// sin and cos of one argument together against the two separate functions,
// bit for bit: random arguments of every range the reductions and the
// tiny-argument shortcuts treat apart, the doubles nearest multiples of π/2
// (where one result of a pair takes the exact path and the other need not),
// and the special values. (The committed table's rows: sin_cos_reference_test.)
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "host/crmath/sin_cos.h"
#include "host/crmath/sin_cos_internal.h"

namespace {

using varnholt::sincos::Function;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Counts (and names the first few) arguments whose pair differs from the
// separate results, or whose pair's fast path decides otherwise than the
// separate fast path.
struct PairChecker {
  int differences = 0;

  void check(double x) {
    const varnholt::SinCos both = varnholt::correctly_rounded_sin_cos(x);
    const double sin = varnholt::correctly_rounded_sin(x);
    const double cos = varnholt::correctly_rounded_cos(x);
    if ((bits(both.sin) != bits(sin) || bits(both.cos) != bits(cos)) && ++differences <= 10)
      ADD_FAILURE() << std::hexfloat << "x = " << x << ": pair (" << both.sin << ", " << both.cos
                    << "), separate (" << sin << ", " << cos << ")";
    if (!std::isfinite(x) || std::fabs(x) < 0x1p-26) return;
    double fast[2];
    varnholt::sincos::fast_sin_and_cos(x, &fast[0], &fast[1]);
    for (const Function f : {Function::kSin, Function::kCos}) {
      double alone;
      const bool answered = varnholt::sincos::fast_sin_cos(x, f, &alone);
      const double paired = fast[f == Function::kCos ? 1 : 0];
      if ((answered ? bits(paired) != bits(alone) : !std::isnan(paired)) && ++differences <= 10)
        ADD_FAILURE() << std::hexfloat << "x = " << x << ": the pair's fast path gives " << paired
                      << " for " << (f == Function::kCos ? "cos" : "sin") << ", the separate one "
                      << (answered ? "answers" : "refuses");
    }
  }
};

TEST(SinCosPair, RandomArgumentsGiveTheSeparateResults) {
  struct Range {
    const char* name;
    double low, high;  // uniform in [low, high); log: uniform in log2 |x|, either sign
    bool log;
  };
  const Range ranges[] = {
      {"[-pi, pi]", -3.141592653589793, 3.141592653589793, false},
      {"[-10, 10]", -10, 10, false},               // the joint angles of the blocks
      {"either side of 3200", 3190, 3210, false},  // Cody–Waite up to 3200, Payne–Hanek above
      {"[-1e22, 1e22]", -1e22, 1e22, false},
      {"|x| from 2^-30 to 2^-20", -30, -20, true},  // around both tiny shortcuts
      {"|x| from 2^-1074 to 2^1023", -1074, 1023, true},
  };
  std::mt19937_64 rng(31337);
  for (const Range& range : ranges) {
    std::uniform_real_distribution<double> uniform(range.low, range.high);
    PairChecker checker;
    for (int n = 0; n < 100000; ++n) {
      double x = uniform(rng);
      if (range.log) x = (rng() & 1 ? -1.0 : 1.0) * std::exp2(x);
      checker.check(x);
    }
    EXPECT_EQ(checker.differences, 0) << range.name;
  }
}

// The doubles nearest k·π/2 leave z tiny with a = 0: the result that is about
// z itself goes to the exact path, its partner (about ±1) need not.
TEST(SinCosPair, MultiplesOfHalfPiTakeTheExactPathForOneResult) {
  PairChecker checker;
  const std::uint64_t slow_before = varnholt::sin_cos_slow_path_count();
  for (int k = 1; k < 20000; ++k) {
    const double x = k * 1.5707963267948966;
    for (const double y : {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300), -x})
      checker.check(y);
  }
  EXPECT_EQ(checker.differences, 0);
  EXPECT_GT(varnholt::sin_cos_slow_path_count() - slow_before, 1000u);
}

TEST(SinCosPair, SpecialValuesGiveTheSeparateResults) {
  const std::uint64_t cases[] = {
      0x0000000000000000u, 0x8000000000000000u,  // ±0
      0x0000000000000001u, 0x8000000000000001u,  // ±2^-1074
      0x3e3fffffffffffffu, 0x3e40000000000000u,  // either side of 2^-27 (cos 1 below)
      0x3e4fffffffffffffu, 0x3e50000000000000u,  // either side of 2^-26 (sin x below)
      0xbe4fffffffffffffu, 0xbe50000000000000u,
      0x7fefffffffffffffu, 0xffefffffffffffffu,  // ±the largest double
      0x7ff0000000000000u, 0xfff0000000000000u,  // ±Inf
      0x7ff8000000000000u, 0xfff8000000001234u,  // quiet NaNs, one with a payload
      0x7ff0000000000001u,                       // a signalling NaN
  };
  PairChecker checker;
  for (const std::uint64_t u : cases) checker.check(std::bit_cast<double>(u));
  EXPECT_EQ(checker.differences, 0);
}

}  // namespace
