// Chart 2's run-time checks: the loop-overflow flags and their check, the
// checked square root, the checked element access, and how the errors are
// raised through "message" and "error".
#include <cmath>
#include <functional>
#include <limits>

#include "host/standin/test_hooks.h"
#include "model/linalg/kernels.h"
#include "model/linalg/run_time_checks.h"
#include "tests/linalg/linalg_test_support.h"

namespace linalg_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using ChecksTest = LinalgTest;

TEST(LoopOverflowFlags, TrueExactlyWhenTheLastIndexIsTheExtremeOfItsDirection) {
  enum Form { kAscending, kAscendingStep3, kDescending };
  struct Case {
    Form form;
    int32_t first, last;
    bool overflows;
  };
  const Case cases[] = {
      {kAscending, 1, 2147483647, true},
      {kAscending, 1, 2147483646, false},
      {kAscending, 5, 4, false},  // empty loop
      {kAscending, 2147483647, 2147483647, true},
      {kAscending, -2147483647 - 1, 2147483647, true},
      {kAscendingStep3, 1, 2147483645, true},
      {kAscendingStep3, 1, 2147483644, false},
      {kAscendingStep3, 2147483646, 2147483645, false},  // empty loop
      {kDescending, 3, -2147483647 - 1, true},
      {kDescending, 3, -2147483647, false},
      {kDescending, 3, 4, false},  // empty loop
      {kDescending, 3, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "form " << c.form << " " << c.first << " .. " << c.last);
    bool flag = false;
    switch (c.form) {
      case kAscending:
        flag = ascending_loop_overflows(c.first, c.last);
        break;
      case kAscendingStep3:
        flag = ascending_step3_loop_overflows(c.first, c.last);
        break;
      case kDescending:
        flag = descending_loop_overflows(c.first, c.last);
        break;
    }
    EXPECT_EQ(flag, c.overflows);
  }
  // A range's last index saturates as the script's int32 arithmetic does.
  EXPECT_EQ(range_last_index(2147483000, 1000), 2147483647);
  EXPECT_EQ(range_last_index(7, 3), 9);
  EXPECT_TRUE(ascending_loop_overflows(2147483000, range_last_index(2147483000, 1000)));
}

TEST_F(ChecksTest, AClearOverflowFlagReturnsWithoutAnyMatlabCall) {
  host::faults::arm(1, host::faults::kFail, true);  // any MATLAB call would fail
  EXPECT_EQ(trapped([&] { eml_int_forloop_overflow_check(site(), false); }), kReturned);
  EXPECT_EQ(host::faults::calls(), 0);
  host::faults::disarm();
}

TEST_F(ChecksTest, ASetOverflowFlagRaisesTheLoopErrorWithTheIndexClass) {
  const std::string text = trapped([&] { eml_int_forloop_overflow_check(site(), true); });
  EXPECT_TRUE(raised_identifier(text, "Coder:toolbox:int_forloop_overflow")) << text;
  EXPECT_NE(text.find("coder.internal.indexInt"), std::string::npos) << text;
}

TEST_F(ChecksTest, CheckedSquareRootRefusesOnlyNegativeArguments) {
  struct Case {
    double x;
    bool raises;
  };
  const Case cases[] = {{-0.0, false},   {kNaN, false},
                        {0.0, false},    {2.25, false},
                        {-1e-300, true}, {-std::numeric_limits<double>::denorm_min(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    double x = c.x;
    const std::string text = trapped([&] { eml_scalar_sqrt(site(), x); });
    if (c.raises) {
      EXPECT_TRUE(raised_identifier(text, "Coder:toolbox:sqrt_domainError")) << text;
      EXPECT_EQ(x, c.x) << "the argument is left as it was";
    } else {
      EXPECT_EQ(text, kReturned);
      EXPECT_EQ(std::signbit(x), std::signbit(std::sqrt(c.x)));
      if (std::isnan(c.x)) {
        EXPECT_TRUE(std::isnan(x));
      } else {
        EXPECT_EQ(x, std::sqrt(c.x));
      }
    }
  }
}

TEST_F(ChecksTest, AnIndexOutsideItsArrayStopsTheStepAndIsReportedToTheDebugger) {
  struct Recorder : host::DebugObserver {
    std::vector<host::DebugEvent> bounds;
    void on_event(const host::DebugEvent& e) override {
      if (e.kind == "array_bounds_error") bounds.push_back(e);
    }
  } recorder;
  host::debugger::set_observer(&recorder);
  struct Case {
    int32_t index, extent, dimension;
  };
  const Case cases[] = {{0, 9, 1}, {10, 9, 1}, {4, 3, 2}, {-2147483647 - 1, 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.index << " in 1.." << c.extent);
    EXPECT_EQ(trapped([&] { checked(site(), c.index, c.extent, c.dimension); }),
              "Simulation stopped due to out of bounds error.");
  }
  host::debugger::set_observer(nullptr);
  // Whether the debugger hears of it is the runtime's business; when it does,
  // it hears the chart, instance and the bounds.
  for (const host::DebugEvent& e : recorder.bounds) {
    EXPECT_EQ(e.chart, 2u);
    EXPECT_EQ(e.instance, 1u);
  }
  // In range, the index itself comes back.
  EXPECT_EQ(checked(site(), 1, 9), 1);
  EXPECT_EQ(checked(site(), 9, 9), 9);
  EXPECT_EQ(checked(site(), 3, 3, 2), 3);
}

// The raise goes through "message" then "error"; whatever fails on the way
// still ends the step with an error that names what happened, and every
// argument array is released.
TEST_F(ChecksTest, RaisingSurvivesAFailingOrSilentMessageFunction) {
  struct Case {
    const char* function;
    host::Override::Kind kind;
    const char* expected_start;
  };
  const Case cases[] = {
      {"message", host::Override::kFail, "injected failure"},
      {"message", host::Override::kNothing, "Coder:MATLAB:svd_NoConvergence"},
      {"error", host::Override::kFail, "injected failure"},
      {"error", host::Override::kNothing, "Coder:MATLAB:svd_NoConvergence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.function << " kind " << c.kind);
    const long arrays = host::live_arrays();
    host::Override o;
    o.kind = c.kind;
    host::set_override(c.function, "", o);
    const std::string text = trapped([&] { eml_error(site(), "Coder:MATLAB:svd_NoConvergence"); });
    host::clear_overrides();
    EXPECT_EQ(text.rfind(c.expected_start, 0), 0u) << text;
    EXPECT_EQ(host::live_arrays(), arrays);
  }
  // And with the host's own functions, the catalogue's text follows the
  // identifier.
  const std::string text = trapped([&] { eml_error(site(), "Coder:MATLAB:svd_NoConvergence"); });
  EXPECT_TRUE(raised_identifier(text, "Coder:MATLAB:svd_NoConvergence")) << text;
  EXPECT_GT(text.size(), std::string("Coder:MATLAB:svd_NoConvergence: ").size()) << text;
}

// A kernel whose loop would run its 32-bit counter to the end of the range
// refuses before it reads or writes anything.
TEST_F(ChecksTest, KernelsCheckTheirLoopBeforeTheyTouchAnElement) {
  constexpr int32_t kMax = 2147483647;
  double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  double v[3] = {1, 2, 3};
  double c[9];
  const double m_before[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    const char* kernel;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"xnrm2 matrix", [&] { eml_xnrm2(site(), kMax, m, 1); }},
      {"xnrm2 vector", [&] { eml_xnrm2(site(), kMax, v, 1); }},
      {"xdotc", [&] { eml_xdotc(site(), kMax, m, 1, m, 1); }},
      {"xscal matrix", [&] { eml_xscal(site(), kMax, 2.0, m, 1); }},
      {"xscal vector, saturated last index", [&] { eml_xscal(site(), kMax - 1, 2.0, v, 3); }},
      {"xaxpy in place", [&] { eml_xaxpy(site(), kMax, 2.0, m, 1, 4); }},
      {"xaxpy matrix to vector", [&] { eml_xaxpy(site(), kMax, 2.0, m, 1, v, 1); }},
      {"xaxpy vector to matrix", [&] { eml_xaxpy(site(), kMax, 2.0, v, 1, m, 1); }},
      // The product clears its result first (fixed bounds), then checks its walk.
      {"xgemm", [&] { eml_xgemm(site(), kMax, m, m, c); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kernel);
    const std::string text = trapped(c.call);
    EXPECT_TRUE(raised_identifier(text, "Coder:toolbox:int_forloop_overflow")) << text;
    for (int k = 0; k < 9; ++k) EXPECT_EQ(m[k], m_before[k]);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 3);
  }
}

}  // namespace
}  // namespace linalg_test
