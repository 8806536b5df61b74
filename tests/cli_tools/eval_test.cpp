// varnholt eval: the blocks' worked values bit for bit, hex output, batch
// mode with errors in the middle, and usage errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/runtime/mathutil.h"
#include "tests/cli_tools/program_run.h"

namespace cli_tools {
namespace {

// Bit equality, so that -0 and +0 differ and NaN equals NaN.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string bits_text(const std::vector<double>& v) {
  std::string text;
  for (double d : v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%a ", d);
    text += buffer;
  }
  return text;
}

void expect_same_bits(const std::vector<double>& got, const std::vector<double>& want,
                      const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(same_bits(got[i], want[i]))
        << what << ": got " << bits_text(got) << "want " << bits_text(want);
}

// Chart 1's script, lines 15 to 23, in its order and grouping, with the host's
// sin and cos (the block's own: the C library's may differ in the last bit).
std::vector<double> forward_kinematics(double q1, double q2, double q3) {
  const double s1 = muDoubleScalarSin(q1), c1 = muDoubleScalarCos(q1);
  const double s2 = muDoubleScalarSin(q2), c2 = muDoubleScalarCos(q2);
  const double s23 = muDoubleScalarSin(q2 + q3), c23 = muDoubleScalarCos(q2 + q3);
  const double x = ((-0.3 * s1 + c1 * c2) + (0.2 * c1) * c23) - (0.5 * c1) * s23;
  const double y = ((0.3 * c1 + c2 * s1) + (0.2 * s1) * c23) - (0.5 * s1) * s23;
  const double z = ((-s2) - 0.5 * c23) - 0.2 * s23;
  return {x, y, z};
}

std::string exact(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::vector<double> eval(const std::vector<std::string>& args) {
  std::vector<std::string> full{"eval"};
  full.insert(full.end(), args.begin(), args.end());
  const ProgramResult r = run_varnholt(full);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  EXPECT_EQ(lines.size(), 1u) << r.out;
  return lines.empty() ? std::vector<double>{} : numbers_of(lines[0]);
}

TEST(Eval, WorkedValuesOfChartsOneAndThreeBitForBit) {
  const double half_pi = 1.5707963267948966;  // the double nearest π/2
  const double nan = std::nan("");
  struct Case {
    std::vector<std::string> args;
    std::vector<double> want;
  };
  const Case cases[] = {
      {{"c1", "0", "0", "0"}, {1.2, 0.3, -0.5}},
      // cos(π/2) is 6.123233995736766e-17, which leaves x just above -0.3.
      {{"c1", "1.5707963267948966", "0", "0"}, {-0.29999999999999993, 1.2, -0.5}},
      {{"c1", "0.1", "0.2", "0.3"}, forward_kinematics(0.1, 0.2, 0.3)},
      {{"c1", "-2.5,", "1e-3,", "3.75"}, forward_kinematics(-2.5, 1e-3, 3.75)},
      {{"c1", "NaN", "0", "0"}, {nan, nan, -0.5}},  // z does not depend on q1
      {{"c3", "0"}, {1.2, 0.0, 0.0}},
      {{"c3", "1.5707963267948966"}, {1.2 * muDoubleScalarCos(half_pi), 1.2, 1.0}},
      {{"c3", "nan"}, {nan, nan, nan}},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    expect_same_bits(eval(c.args), c.want, what);
  }
}

TEST(Eval, ChartTwoWorkedValues) {
  // The last bits come from the decomposition: a few ulps of the exact inverse
  // of J at q = 0, rows (0, 5/6, 0), (0.4, 0.1, -1), (-2.4, -0.6, 1).
  struct Case {
    std::vector<std::string> args;
    std::vector<double> want;
  };
  const Case cases[] = {
      {{"c2", "0", "0", "0", "1", "0", "0"}, {0, 0.4, -2.4}},
      {{"c2", "0", "0", "0", "0", "1", "0"}, {0.833333333333333, 0.1, -0.6}},
      {{"c2", "0", "0", "0", "0", "0", "1"}, {0, -1, 1}},
      // Singular J (0.5 cos q3 + 0.2 sin q3 = 0): the small direction is dropped.
      {{"c2", "0", "0", exact(-std::atan(2.5)), "1", "0", "0"}, {-0.122098484110599, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = eval(c.args);
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-12) << c.args[3] << " " << i;
  }
  // A zero velocity gives +0 exactly: every sum starts at +0.
  expect_same_bits(eval({"c2", "0.3", "-0.2", "0.1", "0", "0", "0"}), {0.0, 0.0, 0.0}, "zero de");
}

TEST(Eval, ChartTwoNanAngleGivesTheDecompositionError) {
  const ProgramResult r = run_varnholt({"eval", "c2", "nan", "0", "0", "1", "0", "0"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Coder:MATLAB:svd_matrixWithNaNInf"), std::string::npos) << r.err;
}

TEST(Eval, HexOutputIsExactAndReadsBackToTheDecimalOutput) {
  const std::vector<double> decimal = eval({"c1", "0.7", "-1.1", "2.9"});
  const std::vector<double> hex = eval({"--hex", "c1", "0.7", "-1.1", "2.9"});
  expect_same_bits(hex, decimal, "hex vs decimal");
  const ProgramResult r = run_varnholt({"eval", "--hex", "c3", "0"});
  EXPECT_EQ(r.out, "0x1.3333333333333p+0 0x0p+0 0x0p+0\n");
  // Hex inputs name their double exactly.
  expect_same_bits(eval({"c1", "0x1.921fb54442d18p+0", "0", "0"}),
                   eval({"c1", "1.5707963267948966", "0", "0"}), "hex input");
}

// Non-finite outputs are written as MATLAB writes them and as eval reads them
// (NaN, Inf, -Inf), whatever the C library would print (nan, -nan, inf).
TEST(Eval, NonFiniteOutputsReadAsMatlabWritesThem) {
  struct Case {
    std::vector<std::string> args;
    const char* ends;  // the end of the output line
  };
  const Case cases[] = {
      {{"c1", "Inf", "0", "0"}, "NaN NaN -0.5\n"},  // sin(Inf) is a NaN with its sign bit set
      {{"--hex", "c3", "-Inf"}, "NaN NaN NaN\n"},
      // pinv(J)·de overflows in its last element only.
      {{"c2", "0", "0", "0", "1.7e308", "1.7e308", "1.7e308"}, "e+307 -Inf\n"},
      {{"--hex", "c2", "0", "0", "0", "-1.7e308", "-1.7e308", "-1.7e308"}, "p+1022 Inf\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"eval"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = run_varnholt(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string ends = c.ends;
    EXPECT_TRUE(r.out.size() >= ends.size() &&
                r.out.compare(r.out.size() - ends.size(), ends.size(), ends) == 0)
        << r.out << " should end in " << ends;
  }
}

TEST(Eval, BatchReusesOneBlockAndGoesOnAfterErrors) {
  // Thousands of lines, NaN and an unreadable line in the middle: one output
  // line per input line.
  std::string input, expected;
  const int count = 3000;
  for (int k = 0; k < count; ++k) {
    const double q = -3.0 + 6.0 * k / count;
    char line[128];
    std::snprintf(line, sizeof line, "%.17g, %.17g %.17g\n", q, 0.5 * q, -q);
    input += line;
    if (k == 100) input += "nan 0 0\n";
    if (k == 200) input += "1 2\n\n";
  }
  const ProgramResult r = run_varnholt({"eval", "--batch", "c1"}, input);
  EXPECT_EQ(r.exit_code, 2);  // the unreadable line
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(count + 2));  // blank line skipped
  EXPECT_EQ(lines[202], "error: line 203: c1 takes 3 inputs, got 2");
  for (int k : {0, 100, 1500, count - 1}) {
    const double q = -3.0 + 6.0 * k / count;
    const std::size_t at = static_cast<std::size_t>(k) + (k > 100 ? 1 : 0) + (k > 200 ? 1 : 0);
    expect_same_bits(numbers_of(lines[at]), forward_kinematics(q, 0.5 * q, -q), lines[at]);
  }

  const ProgramResult c2 =
      run_varnholt({"eval", "--batch", "c2"}, "0 0 0 1 0 0\nnan 0 0 1 0 0\n0 0 0 1 0 0\n");
  EXPECT_EQ(c2.exit_code, 3);
  const std::vector<std::string> c2_lines = lines_of(c2.out);
  ASSERT_EQ(c2_lines.size(), 3u) << c2.out;
  EXPECT_EQ(c2_lines[0], c2_lines[2]);  // the error left nothing behind
  EXPECT_EQ(c2_lines[1].rfind("error: line 2: ", 0), 0u) << c2_lines[1];
  EXPECT_NE(c2_lines[1].find("Coder:MATLAB:svd_matrixWithNaNInf"), std::string::npos);
}

TEST(Eval, UsageErrorsNameWhatIsExpected) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"eval", "c1", "1", "2"}, "c1 takes 3 inputs, got 2"},
      {{"eval", "c2", "1", "2", "3"}, "c2 takes 6 inputs, got 3"},
      {{"eval", "c3"}, "c3 takes 1 input, got 0"},
      {{"eval", "c3", "1", "2"}, "c3 takes 1 input, got 2"},
      {{"eval", "c1", "1", "x", "3"}, "'x' is not a number"},
      {{"eval", "c4", "0"}, "unknown chart 'c4'"},
      {{"eval"}, "no chart given"},
      {{"eval", "--batch", "c1", "0", "0", "0"}, "--batch reads its inputs from standard input"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = run_varnholt(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace cli_tools
