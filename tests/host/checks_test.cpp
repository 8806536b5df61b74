// The runtime's index checks.
#include <climits>
#include <limits>
#include <vector>

#include "tests/host/host_test_support.h"

namespace {

using ChecksTest = HostTest;

// trapped gives back the whole error text, so these two must match the runtime's messages to the
// last character, full stop included.
constexpr const char* kOutOfBounds = "Simulation stopped due to out of bounds error.";
constexpr const char* kNonInteger = "Simulation stopped due to non-integer index error.";

TEST_F(ChecksTest, AnIndexInItsBoundsIsGivenBack) {
  // Each row is index, low, high. Both ends belong to the range, and the low end need not be 1: -3
  // passes in -3..0.
  const int32_t cases[][3] = {{1, 1, 9}, {9, 1, 9}, {5, 1, 5}, {-3, -3, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(sfrt_array_bounds_check(1, 2, 3, "", c[0], c[1], c[2], 1, 0), c[0]);
  }
}

TEST_F(ChecksTest, AnIndexOutsideItsBoundsStopsTheSimulation) {
  // The two extremes catch a check done by subtraction: INT_MIN - 1 overflows an int32_t, where a
  // direct compare still refuses it.
  const int32_t cases[][3] = {{0, 1, 9}, {10, 1, 9}, {4, 1, 3}, {INT_MIN, 1, 3}, {INT_MAX, 1, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    bool returned = false;
    EXPECT_EQ(trapped([&] {
                sfrt_array_bounds_check(1, 2, 3, "", c[0], c[1], c[2], 2, 0);
                returned = true;
              }),
              kOutOfBounds);
    EXPECT_FALSE(returned);
  }
}

class BoundsRecorder : public host::DebugObserver {
 public:
  // The event is only lent for the callback, so a copy is kept.
  void on_event(const host::DebugEvent& e) override {
    if (e.kind == "array_bounds_error") events.push_back(e);
  }
  std::vector<host::DebugEvent> events;
};

TEST_F(ChecksTest, ABoundsFailureIsReportedToTheDebuggerBeforeTheStop) {
  BoundsRecorder recorder;
  host::debugger::set_observer(&recorder);
  EXPECT_EQ(trapped([] { sfrt_array_bounds_check(4, 2, 7, "", 10, 1, 9, 2, 0); }), kOutOfBounds);
  (void)sfrt_array_bounds_check(4, 2, 7, "", 9, 1, 9, 1, 0);  // in range: not reported
  // The recorder is a local, so it is detached before the ASSERT below can leave the test early.
  host::debugger::set_observer(nullptr);
  ASSERT_EQ(recorder.events.size(), 1u);
  const host::DebugEvent& e = recorder.events[0];
  EXPECT_EQ(e.machine, 4u);
  EXPECT_EQ(e.chart, 2u);
  EXPECT_EQ(e.instance, 7u);
  EXPECT_EQ(e.args, (std::vector<double>{10, 1, 9, 2}));
}

TEST_F(ChecksTest, IntegerCheckGivesTheIndexOrRefusesANonInteger) {
  const double fine[] = {1, 9, 0, -4, 2147483647.0, -2147483648.0};
  for (double v : fine) EXPECT_EQ(sfrt_integer_check(1, 2, 3, "", v), static_cast<int32_t>(v));
  struct Case {
    double value;
    const char* message;
  };
  // NaN and infinity count as non-integers. 2147483648 is whole but one past the largest int32_t,
  // so it gets the bounds message instead.
  const Case refused[] = {
      {2.5, kNonInteger},
      {std::numeric_limits<double>::quiet_NaN(), kNonInteger},
      {std::numeric_limits<double>::infinity(), kNonInteger},
      {2147483648.0, kOutOfBounds},
      {-1e12, kOutOfBounds},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(trapped([&] { sfrt_integer_check(1, 2, 3, "", c.value); }), c.message);
  }
}

}  // namespace
