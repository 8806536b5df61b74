// The runtime's index checks.
#include <climits>
#include <limits>

#include "tests/host/host_test_support.h"

namespace {

using ChecksTest = HostTest;

constexpr const char* kOutOfBounds = "Simulation stopped due to out of bounds error.";
constexpr const char* kNonInteger = "Simulation stopped due to non-integer index error.";

TEST_F(ChecksTest, AnIndexInItsBoundsIsGivenBack) {
  const int32_t cases[][3] = {{1, 1, 9}, {9, 1, 9}, {5, 1, 5}, {-3, -3, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(sfrt_array_bounds_check(1, 2, 3, "", c[0], c[1], c[2], 1, 0), c[0]);
  }
}

TEST_F(ChecksTest, AnIndexOutsideItsBoundsStopsTheSimulation) {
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

TEST_F(ChecksTest, IntegerCheckGivesTheIndexOrRefusesANonInteger) {
  const double fine[] = {1, 9, 0, -4, 2147483647.0, -2147483648.0};
  for (double v : fine) EXPECT_EQ(sfrt_integer_check(1, 2, 3, "", v), static_cast<int32_t>(v));
  struct Case {
    double value;
    const char* message;
  };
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
