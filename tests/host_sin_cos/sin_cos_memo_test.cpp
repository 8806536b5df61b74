// The model's sin and cos keep both results of the last four arguments per
// thread: every sequence of calls must still give each call's own correctly
// rounded result, whatever came before it on that thread or on another.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "host/crmath/sin_cos.h"
#include "host/runtime/mathutil.h"

namespace {

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
double from_bits(std::uint64_t u) { return std::bit_cast<double>(u); }

struct Call {
  bool cosine;
  double x;
};

// Runs the calls in order and counts (naming the first few) those whose result
// is not the separate function's.
int wrong_results(const std::vector<Call>& calls) {
  int wrong = 0;
  for (const Call& c : calls) {
    const double got = c.cosine ? muDoubleScalarCos(c.x) : muDoubleScalarSin(c.x);
    const double want =
        c.cosine ? varnholt::correctly_rounded_cos(c.x) : varnholt::correctly_rounded_sin(c.x);
    if (bits(got) != bits(want) && ++wrong <= 5)
      ADD_FAILURE() << (c.cosine ? "cos(" : "sin(") << std::hexfloat << c.x << ") = " << got
                    << ", want " << want;
  }
  return wrong;
}

// Each sequence runs on a thread of its own, so it starts from a fresh memo
// (which holds +0 until the first call).
TEST(SinCosMemo, EverySequenceOfCallsGivesEachCallsOwnResult) {
  const double x = 0.7, y = -2.5;
  const double nan_a = from_bits(0x7ff8000000000001u), nan_b = from_bits(0xfff8000000000002u);
  const double inf = from_bits(0x7ff0000000000000u);
  // the doubles nearest π/2 and π: a hard case of the exact path in each pair
  const double half_pi = 1.5707963267948966, pi = 3.141592653589793;
  struct Sequence {
    const char* name;
    std::vector<Call> calls;
  } const sequences[] = {
      {"sin, cos of one argument", {{false, x}, {true, x}}},
      {"cos, sin of one argument", {{true, x}, {false, x}}},
      {"the argument changed between the calls", {{false, x}, {true, y}, {false, y}, {true, x}}},
      {"alternating arguments", {{false, x}, {false, y}, {true, x}, {true, y}, {false, x}}},
      {"the same function twice", {{false, x}, {false, x}, {true, x}, {true, x}}},
      {"-0 first, on the fresh memo of +0", {{false, -0.0}, {true, -0.0}, {false, 0.0}}},
      {"+0 first", {{true, 0.0}, {false, 0.0}, {false, -0.0}, {true, -0.0}}},
      {"NaNs of two payloads", {{false, nan_a}, {true, nan_b}, {false, nan_b}, {true, nan_a}}},
      {"infinities and a NaN", {{false, inf}, {true, -inf}, {false, nan_a}, {true, inf}}},
      {"results from the exact path", {{false, half_pi}, {true, half_pi}, {true, pi}, {false, pi}}},
      {"neighbouring doubles", {{false, x}, {true, std::nextafter(x, 1.0)}}},
      // The memo keeps four arguments, replaced oldest first.
      {"an evaluation of the model: t and 5t, then q1, q2, q2 + q3 twice",
       {{true, 0.5},
        {false, 0.5},
        {false, 2.5},
        {false, 0.5},
        {true, 0.5},
        {true, 2.5},
        {false, x},
        {true, x},
        {false, y},
        {true, y},
        {false, x + y},
        {true, x + y},
        {false, x},
        {true, x},
        {false, y},
        {true, y},
        {false, x + y},
        {true, x + y}}},
      {"five arguments, then each again",
       {{false, 1.0},
        {false, 2.0},
        {false, 3.0},
        {false, 4.0},
        {false, 5.0},
        {true, 1.0},
        {true, 5.0},
        {true, 2.0},
        {true, 4.0},
        {true, 3.0},
        {false, 1.0}}},
  };
  for (const Sequence& s : sequences) {
    int wrong = -1;
    std::thread([&] { wrong = wrong_results(s.calls); }).join();
    EXPECT_EQ(wrong, 0) << s.name;
  }
}

// Two threads calling at once, each in the pattern of the blocks (sin then cos
// of one argument) over arguments of its own: neither may see the other's
// memo, nor a half-written one.
TEST(SinCosMemo, TwoThreadsAtOnceKeepTheirOwnResults) {
  auto pattern = [](double start) {
    std::vector<Call> calls;
    for (int k = 0; k < 200000; ++k) {
      const double x = start + k * 1e-4;
      calls.push_back({false, x});
      calls.push_back({true, x});
    }
    return calls;
  };
  const std::vector<Call> first = pattern(-3.0), second = pattern(-2.99995);
  int wrong_first = -1, wrong_second = -1;
  std::thread a([&] { wrong_first = wrong_results(first); });
  std::thread b([&] { wrong_second = wrong_results(second); });
  a.join();
  b.join();
  EXPECT_EQ(wrong_first, 0);
  EXPECT_EQ(wrong_second, 0);
}

}  // namespace
