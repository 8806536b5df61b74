// The "sf_get_check_sum" command: the model's checksums by kind, the charts'
// checksums by number, and the kinds that are declined.
#include <cmath>
#include <limits>

#include "tests/metadata/metadata_test_support.h"

namespace metadata_test {
namespace {

using Words = std::vector<double>;

// Sends each listed command call, compares the returned row of four doubles with the expected
// words, then sends calls that must be declined. A case in kAnswered carries a function that
// builds its arguments, so the arrays come into being when the loop reaches that case and
// command() destroys them after the call. The named word sets are shared by cases that must give
// the same answer. The declined calls go through expect_unsuccessful(), which checks the error
// text and that no result came back.
const Words kDefault = {1587707585, 902904129, 4100619053, 1642032057};
const Words kZeros = {0, 0, 0, 0};
const Words kChart1 = {3421154072, 238307556, 542146552, 3359796010};
const Words kChart2 = {2036389032, 308140503, 2700870419, 1504666121};
const Words kChart3 = {1895222264, 650581479, 172970836, 1266807117};

// The args member is a plain function pointer, so the lambdas in the table must capture nothing.
// Building the arguments there directly would create MATLAB arrays during static initialization,
// before SetUp takes its count.
struct ChecksumCase {
  const char* what;
  std::vector<Arg> (*args)();
  Words expected;
};

const ChecksumCase kAnswered[] = {
    {"no kind", [] { return std::vector<Arg>{Arg::text("sf_get_check_sum")}; }, kDefault},
    {"numeric kind",
     [] {
       // A numeric second argument does not select anything, not even chart 3: the answer is the
       // same as with no kind.
       return std::vector<Arg>{Arg::text("sf_get_check_sum"), Arg::number(3)};
     },
     kDefault},
    {"machine",
     [] {
       return std::vector<Arg>{Arg::text("sf_get_check_sum"), Arg::text("machine")};
     },
     {2249609544, 2432632537, 3820169748, 2351706062}},
    {"exportedFcn",
     [] {
       return std::vector<Arg>{Arg::text("sf_get_check_sum"), Arg::text("exportedFcn")};
     },
     kZeros},
    {"makefile",
     [] {
       return std::vector<Arg>{Arg::text("sf_get_check_sum"), Arg::text("makefile")};
     },
     {3330627806, 1434266345, 260517171, 3171312681}},
    {"target",
     [] {
       return std::vector<Arg>{Arg::text("sf_get_check_sum"), Arg::text("target")};
     },
     {3564696471, 678668628, 1090454852, 3896867807}},
    {"chart 1",
     [] {
       return std::vector<Arg>{Arg::text("sf_get_check_sum"), Arg::text("chart"), Arg::number(1)};
     },
     kChart1},
    {"chart 2",
     [] {
       return std::vector<Arg>{Arg::text("sf_get_check_sum"), Arg::text("chart"), Arg::number(2)};
     },
     kChart2},
    {"chart 3",
     [] {
       return std::vector<Arg>{Arg::text("sf_get_check_sum"), Arg::text("chart"), Arg::number(3)};
     },
     kChart3},
    {"chart 2.9 is chart 2 (truncated)",
     [] {
       // Rounding would turn 2.9 into 3 and give kChart3, so this case tells truncation from
       // rounding.
       return std::vector<Arg>{Arg::text("sf_get_check_sum"), Arg::text("chart"), Arg::number(2.9)};
     },
     kChart2},
    {"chart 7",
     [] {
       // A number without a chart is still answered, with zeros, and is not an error.
       return std::vector<Arg>{Arg::text("sf_get_check_sum"), Arg::text("chart"), Arg::number(7)};
     },
     kZeros},
    {"chart 0",
     [] {
       return std::vector<Arg>{Arg::text("sf_get_check_sum"), Arg::text("chart"), Arg::number(0)};
     },
     kZeros},
    {"chart -0.5 truncates to 0",
     [] {
       return std::vector<Arg>{Arg::text("sf_get_check_sum"), Arg::text("chart"),
                               Arg::number(-0.5)};
     },
     kZeros},
    {"chart NaN",
     [] {
       // Converting NaN to an integer type is undefined in C++, so the expected zeros cannot rest
       // on such a conversion.
       return std::vector<Arg>{Arg::text("sf_get_check_sum"), Arg::text("chart"),
                               Arg::number(std::numeric_limits<double>::quiet_NaN())};
     },
     kZeros},
    {"chart 2^32 + 1 is not chart 1",
     [] {
       // The low 32 bits of 4294967297 are 1, so a conversion that wraps would give kChart1 here.
       return std::vector<Arg>{Arg::text("sf_get_check_sum"), Arg::text("chart"),
                               Arg::number(4294967297.0)};
     },
     kZeros},
};

TEST_F(MetadataTest, CheckSumAnswersEveryKindExactly) {
  for (const ChecksumCase& c : kAnswered) {
    Answer answer = command(c.args());
    ASSERT_TRUE(answer.outcome.ok) << c.what << ": " << answer.outcome.error;
    // Ownership is taken before the remaining ASSERTs, which leave the test body on failure; the
    // array is then still destroyed and the count in TearDown stays level.
    ArrayPtr guard(answer.result);
    ASSERT_NE(answer.result, nullptr) << c.what;
    ASSERT_TRUE(mxIsDouble(answer.result) && !mxIsComplex(answer.result)) << c.what;
    ASSERT_EQ(dims_of(answer.result), (std::vector<mwSize>{1, 4})) << c.what;
    const double* got = mxGetPr(answer.result);
    // Exact comparison is right here: the words are whole numbers below 2^32, which a double holds
    // without rounding.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], c.expected[i]) << c.what << ", element " << i + 1;
  }
}

TEST_F(MetadataTest, CheckSumDeclinesKindsThatAreNotExactlyKnown) {
  // The near misses differ by case, a trailing blank or extra letters, so a match that ignores
  // case or looks only at a prefix fails.
  const std::vector<std::vector<std::string>> declined = {
      {"sf_get_check_sum", "Machine"},
      {"sf_get_check_sum", "MACHINE"},
      {"sf_get_check_sum", "machine "},
      {"sf_get_check_sum", "machines"},
      {"sf_get_check_sum", "Chart", "1"},
      {"sf_get_check_sum", ""},
      {"sf_get_check_sum", "exportedFcnxxxxxxxxxxxxxxxx"},
  };
  for (const auto& texts : declined) {
    std::vector<Arg> args;
    for (const std::string& t : texts) args.push_back(Arg::text(t));
    // The arrays behind args are destroyed by this call, so they must not be used afterwards.
    expect_unsuccessful(std::move(args), texts[1]);
  }
}

TEST_F(MetadataTest, CheckSumChartNeedsExactlyOneNumber) {
  expect_unsuccessful({Arg::text("sf_get_check_sum"), Arg::text("chart")}, "no number");
  // Both numbers name an existing chart, so only their count can be the reason for declining.
  expect_unsuccessful(
      {Arg::text("sf_get_check_sum"), Arg::text("chart"), Arg::number(1), Arg::number(1)},
      "two numbers");
}

}  // namespace
}  // namespace metadata_test
