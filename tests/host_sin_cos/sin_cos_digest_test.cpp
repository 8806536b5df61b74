// The same bits on every platform: a digest of sin and cos over 4·10^5 fixed
// pseudo-random arguments (every finite double, [-π, π), [-100, 100) and
// [-1e22, 1e22) in turn), taken on Linux where the other tests check each
// result against mpmath and libquadmath. A build whose compiler or C library
// changes any one bit (the Windows build above all, whose C library differs
// from glibc in a third of these) fails here.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "host/crmath/sin_cos.h"

namespace {

TEST(SinCosDigest, EveryPlatformGivesTheseBits) {
  std::uint64_t state = 88172645463325252u;     // xorshift64: the same sequence everywhere
  std::uint64_t digest = 1469598103934665603u;  // FNV-1a over the result bits
  int arguments = 0;
  for (int k = 0; k < 400000; ++k) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const double unit = static_cast<double>(state >> 11) * 0x1p-53;  // [0, 1), exact
    double x;
    switch (k % 4) {
      case 0:
        x = std::bit_cast<double>(state);
        break;
      case 1:
        x = unit * 6.283185307179586 - 3.141592653589793;
        break;
      case 2:
        x = unit * 200 - 100;
        break;
      default:
        x = unit * 2e22 - 1e22;
        break;
    }
    if (!std::isfinite(x)) continue;
    ++arguments;
    digest = (digest ^ std::bit_cast<std::uint64_t>(varnholt::correctly_rounded_sin(x))) *
             1099511628211u;
    digest = (digest ^ std::bit_cast<std::uint64_t>(varnholt::correctly_rounded_cos(x))) *
             1099511628211u;
  }
  EXPECT_EQ(arguments, 399950);  // 50 of the bit patterns are NaN or infinite
  EXPECT_EQ(digest, 0x9d41051cfe95b62du);
}

}  // namespace
