// sin and cos against the committed table of correctly rounded values
// (scripts/generate_sin_cos_reference.py, mpmath): every binade, subnormals,
// ±0, the doubles nearest k·π/2 and k·π/4 up to huge k, the limits of the
// evaluation's ranges, and arguments found close to a rounding boundary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/crmath/sin_cos.h"
#include "host/crmath/sin_cos_internal.h"

namespace {

using varnholt::sincos::Function;

struct Row {
  double x, sin, cos;
  std::string kind;
};

std::vector<Row> reference_table() {
  std::ifstream in(VARNHOLT_SOURCE_DIR "/tests/host_sin_cos/sin_cos_reference.txt");
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string x, s, c, kind;
    fields >> x >> s >> c;
    std::getline(fields >> std::ws, kind);
    rows.push_back({std::strtod(x.c_str(), nullptr), std::strtod(s.c_str(), nullptr),
                    std::strtod(c.c_str(), nullptr), kind});
  }
  return rows;
}

const std::vector<Row>& table() {
  static const std::vector<Row> rows = reference_table();
  return rows;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Checks f against the table's column, all rows, and names the first misses.
template <typename F>
void expect_every_row(F f, const char* what) {
  int misses = 0;
  for (const Row& r : table()) {
    for (const bool cosine : {false, true}) {
      double got;
      if (!f(r.x, cosine, &got)) continue;
      const double want = cosine ? r.cos : r.sin;
      if (!same_bits(got, want) && ++misses <= 10)
        ADD_FAILURE() << what << (cosine ? " cos(" : " sin(") << std::hexfloat << r.x
                      << ") = " << got << ", correctly rounded " << want << " (" << r.kind << ")";
    }
  }
  EXPECT_EQ(misses, 0) << what;
}

TEST(SinCosReference, TheTableCoversWhatItPromises) {
  std::map<std::string, int> kinds;
  for (const Row& r : table()) ++kinds[r.kind];
  EXPECT_EQ(kinds["power of two"], 2098);  // 2^-1074 .. 2^1023
  EXPECT_EQ(kinds["binade"], 2098);
  EXPECT_GE(kinds["near k·π/2, large k"], 100);
  EXPECT_GE(kinds["near k·π/4"], 100);
  EXPECT_GE(kinds["hard for sin"] + kinds["hard for cos"], 40);
}

TEST(SinCosReference, EveryRowIsCorrectlyRounded) {
  expect_every_row(
      [](double x, bool cosine, double* y) {
        *y = cosine ? varnholt::correctly_rounded_cos(x) : varnholt::correctly_rounded_sin(x);
        return true;
      },
      "host");
}

// The exact path decides only a few arguments in 10^4 in normal use; here it
// evaluates every row of |x| >= 2^-26 by itself.
TEST(SinCosReference, TheExactPathAloneRoundsEveryRowCorrectly) {
  expect_every_row(
      [](double x, bool cosine, double* y) {
        if (std::fabs(x) < 0x1p-26) return false;
        *y = varnholt::sincos::exact_sin_cos(x, cosine ? Function::kCos : Function::kSin);
        return true;
      },
      "exact path");
}

// The 512-bit evaluation, there should 256 bits ever fail to decide, on every
// row too: no argument known needs it, so nothing else runs it.
TEST(SinCosReference, TheWideExactPathRoundsEveryRowCorrectly) {
  expect_every_row(
      [](double x, bool cosine, double* y) {
        if (std::fabs(x) < 0x1p-26) return false;
        *y = varnholt::sincos::exact_sin_cos_512(x, cosine ? Function::kCos : Function::kSin);
        return true;
      },
      "512-bit exact path");
}

// Where the fast path's rounding test lets its result through, that result is
// the correctly rounded one. Every hard row lies within 4e-8 ulp of a
// midpoint, nearer than the fast path's error bound (2^-67 relative, 2^-14 ulp
// and more): the test must refuse each.
TEST(SinCosReference, TheFastPathOnlyAnswersWhenItIsRight) {
  int refused_hard = 0, hard = 0;
  for (const Row& r : table()) {
    if (std::fabs(r.x) < 0x1p-26) continue;
    for (const bool cosine : {false, true}) {
      double y;
      const bool answered =
          varnholt::sincos::fast_sin_cos(r.x, cosine ? Function::kCos : Function::kSin, &y);
      if (answered) {
        EXPECT_TRUE(same_bits(y, cosine ? r.cos : r.sin))
            << (cosine ? "cos(" : "sin(") << std::hexfloat << r.x << ") = " << y << " (" << r.kind
            << ")";
      }
      if (r.kind == (cosine ? "hard for cos" : "hard for sin")) {
        ++hard;
        refused_hard += answered ? 0 : 1;
      }
    }
  }
  EXPECT_GE(hard, 100);
  EXPECT_EQ(refused_hard, hard);
}

// sin and cos of one argument together, on every row: the hard rows take the
// exact path for the one result their fast path refuses while the other may
// come from the shared fast path.
TEST(SinCosReference, ThePairRoundsEveryRowCorrectly) {
  const std::uint64_t slow_before = varnholt::sin_cos_slow_path_count();
  expect_every_row(
      [](double x, bool cosine, double* y) {
        const varnholt::SinCos both = varnholt::correctly_rounded_sin_cos(x);
        *y = cosine ? both.cos : both.sin;
        return true;
      },
      "pair");
  EXPECT_GE(varnholt::sin_cos_slow_path_count() - slow_before, 100u);
}

// The pair's fast path refuses exactly what the separate one refuses, and
// answers the same where both answer: it evaluates the same operations, so a
// slip in which table value or quadrant feeds which result shows here even
// where the exact path would hide it.
TEST(SinCosReference, ThePairsFastPathDecidesWhatTheSeparateOneDecides) {
  int differences = 0;
  for (const Row& r : table()) {
    if (std::fabs(r.x) < 0x1p-26) continue;
    double pair[2];
    varnholt::sincos::fast_sin_and_cos(r.x, &pair[0], &pair[1]);
    for (const bool cosine : {false, true}) {
      double alone;
      const bool answered =
          varnholt::sincos::fast_sin_cos(r.x, cosine ? Function::kCos : Function::kSin, &alone);
      const double paired = pair[cosine ? 1 : 0];
      const bool same = answered ? same_bits(paired, alone) : std::isnan(paired);
      if (!same && ++differences <= 10)
        ADD_FAILURE() << (cosine ? "cos(" : "sin(") << std::hexfloat << r.x << "): pair " << paired
                      << ", alone " << (answered ? alone : NAN) << " (" << r.kind << ")";
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
