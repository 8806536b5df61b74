// Shared fixture of the host tests: a clean host before each test, and no
// array left behind after it.
#pragma once

#include <gtest/gtest.h>
#include "tests/support/trapped_body.h"

#include <string>

#include "host/runtime/host_session.h"
#include "host/standin/test_hooks.h"

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::reset_host_state();
    arrays_at_start_ = host::live_arrays();
  }
  void TearDown() override {
    host::reset_host_state();
    EXPECT_EQ(host::live_arrays(), arrays_at_start_) << "arrays left alive by the test";
  }

  // Runs `body` under a trap of its own; gives the error text when it
  // raised, kReturned when it returned.
  static constexpr const char* kReturned = test_support::kReturned;
  template <typename Body>
  static std::string trapped(Body body) {
    return test_support::run_trapped_body(body);
  }

  long arrays_at_start_ = 0;
};

inline std::string text_of(const mxArray* a) {
  char* t = mxArrayToString(a);
  if (t == nullptr) return "<not text>";
  std::string s = t;
  mxFree(t);
  return s;
}
