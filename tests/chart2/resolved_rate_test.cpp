// Chart 2 through the built library: the Jacobian and joint rates at known
// poses, the singular pose, the refusal of a non-finite Jacobian, the script
// lines of one step, and values written through the debugger at line 40.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/e2e/model_fixture.h"

namespace e2e {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

::testing::AssertionResult same_double(double expected, double actual) {
  if (std::memcmp(&expected, &actual, sizeof(double)) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "expected " << expected << ", got " << actual << std::hexfloat << " (" << expected
         << " vs " << actual << ")";
}

// Copies the elements out in column-major order, so the caller may destroy the array afterwards.
// Null gives an empty vector, which the size checks in the tests then catch.
std::vector<double> values_of(const mxArray* a) {
  if (a == nullptr) return {};
  const double* p = mxGetPr(a);
  return std::vector<double>(p, p + mxGetNumberOfElements(a));
}

// Starts a fresh chart 2 block for each test. Input is six numbers, three joint angles and then
// the velocity; step() runs the block on them, and read_at() wraps step() with a hook that looks
// at a variable on the way.
class ResolvedRateTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    b_ = block(2);
    start(b_.get());
  }
  void TearDown() override {
    // Hooks capture locals by reference, so none may still be set once the test body has returned.
    recorder_.hook = nullptr;
    terminate(b_.get());
    b_.reset();
    ModelTest::TearDown();
  }
  // One outputs call with input u; gives output port 1.
  std::vector<double> step(const std::vector<double>& u) {
    b_->inputs[0] = u;
    outputs(b_.get());
    return b_->outputs[1];
  }
  // What the debugger reads from `name` at `line` in the next step.
  std::vector<double> read_at(int line, const std::string& name, const std::vector<double>& u) {
    std::vector<double> seen;
    // A line's hook runs before its statement, so the value seen is the one the line is about to
    // use. If the line is not reached, the result stays empty.
    recorder_.hook = [&](const host::DebugEvent& e) {
      if (!is_line(e, line)) return;
      mxArray* value = host::debugger::read_variable(name);
      seen = values_of(value);
      if (value != nullptr) mxDestroyArray(value);
    };
    step(u);
    recorder_.hook = nullptr;
    return seen;
  }
  BlockPtr b_{nullptr, nullptr};
};

TEST_F(ResolvedRateTest, TheJacobianAtZeroAnglesCarriesItsSignedZeros) {
  const std::vector<double> J = read_at(40, "J", {0, 0, 0, 1, 0, 0});
  // Column-major: rows (−0.3, −0.5, −0.5), (1.2, −0, −0), (+0, −1.2, −0.2).
  const double expected[9] = {-0.3, 1.2, 0.0, -0.5, -0.0, -1.2, -0.5, -0.0, -0.2};
  // Stops here on an empty read, since the loop below indexes nine elements.
  ASSERT_EQ(J.size(), 9u);
  for (int k = 0; k < 9; ++k) EXPECT_TRUE(same_double(expected[k], J[k])) << "element " << k + 1;
  EXPECT_FALSE(b_->has_error_status) << b_->error_status;
}

TEST_F(ResolvedRateTest, JointRatesAtKnownPoses) {
  // With q1 = q2 = 0 this angle leaves columns 2 and 3 of J with only their third elements, about
  // -1.5385 and -0.5385, so they are parallel. For de = e3 the minimum-norm answer divides each by
  // the sum of their squares, 2.657, giving -0.579 and -0.2027.
  const double q3_singular = -std::atan(2.5);  // 0.5·cos q3 + 0.2·sin q3 = 0: rank 2
  struct Case {
    const char* what;
    std::vector<double> u;
    double y[3];
  };
  const Case cases[] = {
      // pinv(J) at q = 0 is J⁻¹ = rows (0, 5/6, 0), (0.4, 0.1, −1), (−2.4, −0.6, 1).
      {"q = 0, de = e1", {0, 0, 0, 1, 0, 0}, {0, 0.4, -2.4}},
      {"q = 0, de = e2", {0, 0, 0, 0, 1, 0}, {0.833333333333333, 0.1, -0.6}},
      {"q = 0, de = e3", {0, 0, 0, 0, 0, 1}, {0, -1, 1}},
      {"singular, de = e1", {0, 0, q3_singular, 1, 0, 0}, {-0.122098484110599, 0, 0}},
      {"singular, de = e3",
       {0, 0, q3_singular, 0, 0, 1},
       {0, -0.579035526863477, -0.202675875132634}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> y = step(c.u);
    EXPECT_FALSE(b_->has_error_status) << b_->error_status;
    // The tolerance covers rounding and the 15-digit literals: 0.833333333333333 is about 3.3e-16
    // away from 5/6.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(y[k], c.y[k], 2e-15) << "y(" << k + 1 << ")";
  }
}

TEST_F(ResolvedRateTest, AZeroVelocityGivesPositiveZeroRatesAtAnyPose) {
  for (const std::vector<double>& u : {std::vector<double>{0, 0, 0, 0, 0, 0},
                                       {0.3, -1.1, 2.0, 0, -0.0, 0},
                                       {0, 0, -std::atan(2.5), -0.0, -0.0, -0.0}}) {
    const std::vector<double> y = step(u);
    // A sum that starts at +0 stays +0 whichever signed zeros are added to it, so even a velocity
    // of -0 must give +0, which a tolerance check could not tell apart.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(same_double(0.0, y[k])) << "y(" << k + 1 << ")";
  }
}

TEST_F(ResolvedRateTest, ANonFiniteJacobianStopsTheStepWithItsIdentifier) {
  // A step with nonzero rates, (0, 0.4, -2.4), comes first, so that kept outputs can be told from
  // cleared ones.
  const std::vector<double> before = step({0, 0, 0, 1, 0, 0});
  // Drops the good step's events, whose -40 would otherwise be found below.
  recorder_.clear();
  step({kNaN, 0, 0, 1, 0, 0});
  EXPECT_TRUE(b_->has_error_status);
  EXPECT_NE(b_->error_status.find("Coder:MATLAB:svd_matrixWithNaNInf"), std::string::npos)
      << b_->error_status;
  EXPECT_EQ(b_->outputs[1], before) << "output port 1 keeps the previous values";
  bool line_40 = false, end_hook = false;
  for (const host::DebugEvent& e : recorder_.events) {
    line_40 = line_40 || is_line(e, 40);
    end_hook = end_hook || is_line(e, -40);
  }
  EXPECT_TRUE(line_40);
  EXPECT_FALSE(end_hook) << "the error leaves line 40 unfinished";
}

TEST_F(ResolvedRateTest, OneStepAnnouncesEveryScriptLineInOrder) {
  recorder_.clear();
  step({0.1, 0.2, 0.3, 1, 2, 3});
  std::vector<int> lines;
  for (const host::DebugEvent& e : recorder_.of_kind("debug_line_hook")) {
    lines.push_back(static_cast<int>(e.args[2]));
  }
  const std::vector<int> expected = {4,  5,  6,  9,  10, 11, 12, 15, 16, 17, 18, 21, 22, 23,
                                     24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 40, -40};
  EXPECT_EQ(lines, expected);
  const auto pushes = recorder_.of_kind("symbol_scope_push");
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].args[1], 30) << "30 script variables";
}

// The debugger holds the step at line 40 and writes J or de: the statement of
// the line uses what was written.
TEST_F(ResolvedRateTest, ValuesWrittenAtLine40AreWhatThePseudoInverseAndProductUse) {
  struct Case {
    const char* variable;
    std::vector<double> value;  // column-major for J
    std::vector<double> u;
    double y[3];
  };
  const Case cases[] = {
      // J = diag(2, 4, 0): pinv is diag(0.5, 0.25, 0).
      {"J", {2, 0, 0, 0, 4, 0, 0, 0, 0}, {0, 0, 0, 1, 1, 1}, {0.5, 0.25, 0}},
      // de = e3 at q = 0: the third column of J⁻¹.
      {"de", {0, 0, 1}, {0, 0, 0, 1, 0, 0}, {0, -1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    // Cleared only by a successful write, so a hook that never fires fails the test too.
    std::string error = "not written";
    recorder_.hook = [&](const host::DebugEvent& e) {
      if (!is_line(e, 40)) return;
      // The column count follows from the length: 9 / 3 = 3 for J, 3 / 3 = 1 for de.
      mxArray* value = mxCreateDoubleMatrix_730(3, c.value.size() / 3, mxREAL);
      std::memcpy(mxGetPr(value), c.value.data(), c.value.size() * sizeof(double));
      if (host::debugger::write_variable(c.variable, value, &error)) error.clear();
    };
    const std::vector<double> y = step(c.u);
    recorder_.hook = nullptr;
    EXPECT_EQ(error, "");
    EXPECT_FALSE(b_->has_error_status) << b_->error_status;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(y[k], c.y[k], 2e-15) << "y(" << k + 1 << ")";
  }
}

}  // namespace
}  // namespace e2e
