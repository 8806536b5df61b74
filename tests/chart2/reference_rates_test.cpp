// Chart 2 through the built library against a second implementation, bit for
// bit: the Jacobian the debugger reads at line 40 and the joint rates on the
// output port, over random and singular poses and velocities with signed
// zeros, infinities and NaN, computed here from the script's lines and the
// plain pseudo-inverse of tests/linalg/reference_pinv.h.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host/runtime/mathutil.h"
#include "tests/e2e/model_fixture.h"
#include "tests/linalg/reference_pinv.h"

namespace e2e {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool same(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Lines 27 to 35 of the script, column-major, J(3, 1) = +0.
void jacobian_of(double s1, double c1, double s2, double c2, double s23, double c23,
                 double (&J)[9]) {
  J[0] = ((-s1 * c2 - 0.3 * c1) + 0.5 * s1 * s23) - 0.2 * s1 * c23;
  J[1] = ((-0.3 * s1 + c1 * c2) - 0.5 * c1 * s23) + 0.2 * c1 * c23;
  J[2] = 0.0;
  J[3] = (-c1 * s2 - 0.5 * c1 * c23) - 0.2 * c1 * s23;
  J[4] = (-s1 * s2 - 0.5 * s1 * c23) - 0.2 * s1 * s23;
  J[5] = (0.5 * s23 - c2) - 0.2 * c23;
  J[6] = -0.5 * c1 * c23 - 0.2 * c1 * s23;
  J[7] = -0.5 * s1 * c23 - 0.2 * s1 * s23;
  J[8] = 0.5 * s23 - 0.2 * c23;
}
// Lines 21 to 35, with the host's sin and cos as the block calls them.
void script_jacobian(double q1, double q2, double q3, double (&J)[9]) {
  jacobian_of(muDoubleScalarSin(q1), muDoubleScalarCos(q1), muDoubleScalarSin(q2),
              muDoubleScalarCos(q2), muDoubleScalarSin(q2 + q3), muDoubleScalarCos(q2 + q3), J);
}

class ReferenceRatesTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    b_ = block(2);
    start(b_.get());
  }
  void TearDown() override {
    recorder_.hook = nullptr;
    terminate(b_.get());
    b_.reset();
    ModelTest::TearDown();
  }
  BlockPtr b_{nullptr, nullptr};
};

std::vector<std::vector<double>> sample_inputs() {
  std::mt19937_64 rng(77);
  std::uniform_real_distribution<double> angle(-M_PI, M_PI);
  std::uniform_real_distribution<double> wide(-100.0, 100.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<std::vector<double>> inputs;
  for (int k = 0; k < 600; ++k) {
    std::vector<double> u = {angle(rng), angle(rng), angle(rng), unit(rng), unit(rng), unit(rng)};
    if (k % 5 == 1) u[2] = -std::atan(2.5);        // 0.5·cos q3 + 0.2·sin q3 = 0
    if (k % 5 == 2) u[2] = M_PI - std::atan(2.5);  // the same, the other branch
    if (k % 7 == 3) u[3] = u[4] = u[5] = 0.0;      // a zero velocity
    if (k % 7 == 4) u[3 + k % 3] = -0.0;           // a signed zero in it
    if (k % 11 == 5) u[3 + k % 3] = wide(rng) * 1e300;
    if (k % 13 == 6) u[3 + k % 3] = k % 2 ? kInf : kNaN;
    if (k % 17 == 7) u[k % 3] = wide(rng) * 1e6;  // far-wound joints
    inputs.push_back(u);
  }
  for (double q : {0.0, -0.0, M_PI / 2, -M_PI / 2, M_PI}) {
    inputs.push_back({q, q, q, 1, 0, 0});
    inputs.push_back({0, q, -q, 0, 1, 0});
  }
  return inputs;
}

TEST_F(ReferenceRatesTest, JacobianAndRatesAgreeBitForBitWithTheScriptAndThePlainPseudoInverse) {
  int compared = 0;
  for (const std::vector<double>& u : sample_inputs()) {
    SCOPED_TRACE(::testing::Message()
                 << std::hexfloat << "u = (" << u[0] << ", " << u[1] << ", " << u[2] << ", " << u[3]
                 << ", " << u[4] << ", " << u[5] << ")");
    double J[9];
    script_jacobian(u[0], u[1], u[2], J);
    const reference::Pinv P = reference::pinv(J);
    ASSERT_EQ(P.outcome, reference::PinvOutcome::kDone);
    double y[3];
    for (int i = 0; i < 3; ++i) {
      y[i] = 0.0;
      for (int j = 0; j < 3; ++j) y[i] = y[i] + P.x[i + 3 * j] * u[3 + j];
    }

    std::vector<double> seen_J;
    recorder_.hook = [&](const host::DebugEvent& e) {
      if (!is_line(e, 40)) return;
      mxArray* value = host::debugger::read_variable("J");
      if (value != nullptr) {
        seen_J.assign(mxGetPr(value), mxGetPr(value) + mxGetNumberOfElements(value));
        mxDestroyArray(value);
      }
    };
    b_->inputs[0] = u;
    outputs(b_.get());
    recorder_.hook = nullptr;
    ASSERT_FALSE(b_->has_error_status) << b_->error_status;
    ASSERT_EQ(seen_J.size(), 9u);
    for (int k = 0; k < 9; ++k) {
      EXPECT_TRUE(same(seen_J[k], J[k]))
          << "J element " << k + 1 << ": " << seen_J[k] << " against " << J[k];
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(same(b_->outputs[1][k], y[k]))
          << "y(" << k + 1 << "): " << b_->outputs[1][k] << " against " << y[k];
    }
    ++compared;
  }
  std::printf("chart 2 bit for bit on %d inputs\n", compared);
}

// Every statement reads its operands after its line's hook: an angle written
// by the debugger at a line is what that line and the later ones use, while
// the earlier lines keep the value they read (line 26 forms q2 + q3 again).
TEST_F(ReferenceRatesTest, AnAngleWrittenAtALineIsUsedFromThatLineOn) {
  const double q1 = 0.4, q2 = -0.9, q3 = 1.3, written = 2.2;
  struct Case {
    int line;
    const char* variable;
    double s1, c1, s2, c2, s23, c23;  // what the lines then read (the host's sin, cos)
  };
  const Case cases[] = {
      {21, "q1", muDoubleScalarSin(written), muDoubleScalarCos(written), muDoubleScalarSin(q2),
       muDoubleScalarCos(q2), muDoubleScalarSin(q2 + q3), muDoubleScalarCos(q2 + q3)},
      {22, "q1", muDoubleScalarSin(q1), muDoubleScalarCos(written), muDoubleScalarSin(q2),
       muDoubleScalarCos(q2), muDoubleScalarSin(q2 + q3), muDoubleScalarCos(q2 + q3)},
      {24, "q2", muDoubleScalarSin(q1), muDoubleScalarCos(q1), muDoubleScalarSin(q2),
       muDoubleScalarCos(written), muDoubleScalarSin(written + q3),
       muDoubleScalarCos(written + q3)},
      {26, "q3", muDoubleScalarSin(q1), muDoubleScalarCos(q1), muDoubleScalarSin(q2),
       muDoubleScalarCos(q2), muDoubleScalarSin(q2 + q3), muDoubleScalarCos(q2 + written)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.variable << " written at line " << c.line);
    std::vector<double> seen_J;
    std::string error = "not written";
    recorder_.hook = [&](const host::DebugEvent& e) {
      if (is_line(e, c.line)) {
        mxArray* value = mxCreateDoubleMatrix_730(1, 1, mxREAL);
        *mxGetPr(value) = written;
        if (host::debugger::write_variable(c.variable, value, &error)) error.clear();
      }
      if (is_line(e, 40)) {
        mxArray* value = host::debugger::read_variable("J");
        if (value != nullptr) {
          seen_J.assign(mxGetPr(value), mxGetPr(value) + mxGetNumberOfElements(value));
          mxDestroyArray(value);
        }
      }
    };
    b_->inputs[0] = {q1, q2, q3, 0, 0, 0};
    outputs(b_.get());
    recorder_.hook = nullptr;
    EXPECT_EQ(error, "");
    ASSERT_EQ(seen_J.size(), 9u);
    double J[9];
    jacobian_of(c.s1, c.c1, c.s2, c.c2, c.s23, c.c23, J);
    for (int k = 0; k < 9; ++k) {
      EXPECT_TRUE(same(seen_J[k], J[k]))
          << "J element " << k + 1 << ": " << seen_J[k] << " against " << J[k];
    }
  }
}

// A non-finite joint angle makes J non-finite: refused, the output kept.
TEST_F(ReferenceRatesTest, ANonFiniteAngleIsRefusedWhereTheReferenceRefusesIt) {
  for (int position = 0; position < 3; ++position) {
    for (double bad : {kNaN, kInf, -kInf}) {
      std::vector<double> u = {0.1, 0.2, 0.3, 1, 1, 1};
      b_->inputs[0] = u;
      outputs(b_.get());
      const std::vector<double> before = b_->outputs[1];
      u[position] = bad;
      double J[9];
      script_jacobian(u[0], u[1], u[2], J);
      ASSERT_EQ(reference::pinv(J).outcome, reference::PinvOutcome::kNotFinite);
      b_->inputs[0] = u;
      outputs(b_.get());
      EXPECT_TRUE(b_->has_error_status);
      EXPECT_NE(b_->error_status.find("Coder:MATLAB:svd_matrixWithNaNInf"), std::string::npos)
          << b_->error_status;
      EXPECT_EQ(b_->outputs[1], before);
      // A fresh block for the next case: the error stopped this one's run.
      terminate(b_.get());
      b_ = block(2);
      start(b_.get());
    }
  }
}

}  // namespace
}  // namespace e2e
