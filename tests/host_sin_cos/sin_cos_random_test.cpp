// 10^6 random arguments against libquadmath with a rounding test: every one
// quad can decide must agree to the bit. (The long run of the same check is
// sin_cos_sweep.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "host/crmath/sin_cos.h"
#include "tests/host_sin_cos/quad_reference.h"

namespace {

using sin_cos_test::QuadReference;
using sin_cos_test::Trig;

struct Range {
  const char* name;
  double radius;  // uniform in [-radius, radius); 0: uniform over the bits of finite doubles
};

TEST(SinCosRandom, AMillionArgumentsAgreeWithQuadPrecisionWhereItDecides) {
  const Range ranges[] = {{"[-pi, pi]", 3.141592653589793},
                          {"[-100, 100]", 100},
                          {"[-1e6, 1e6]", 1e6},
                          {"[-1e22, 1e22]", 1e22},
                          {"every finite double", 0}};
  constexpr int kPerRange = 200000;
  std::mt19937_64 rng(2026);
  for (const Range& range : ranges) {
    std::uniform_real_distribution<double> uniform(-range.radius, range.radius);
    int wrong = 0, undecided = 0;
    for (int n = 0; n < kPerRange;) {
      double x;
      if (range.radius > 0) {
        x = uniform(rng);
      } else {
        const std::uint64_t u = rng();
        std::memcpy(&x, &u, sizeof x);
        if (!std::isfinite(x)) continue;
      }
      ++n;
      for (const Trig f : {Trig::kSin, Trig::kCos}) {
        const QuadReference q = sin_cos_test::quad_reference(x, f);
        if (!q.decided) {
          ++undecided;
          continue;
        }
        const double ours = f == Trig::kSin ? varnholt::correctly_rounded_sin(x)
                                            : varnholt::correctly_rounded_cos(x);
        if (ours != q.value && ++wrong <= 5)
          ADD_FAILURE() << (f == Trig::kSin ? "sin(" : "cos(") << std::hexfloat << x
                        << ") = " << ours << ", quad rounds to " << q.value;
      }
    }
    EXPECT_EQ(wrong, 0) << range.name;
    // quad leaves about one argument in 2^-50 undecided: none is expected here
    EXPECT_LE(undecided, 2) << range.name;
    std::printf("%-20s %d arguments, %d wrong, %d undecided by quad\n", range.name, kPerRange,
                wrong, undecided);
  }
}

}  // namespace
