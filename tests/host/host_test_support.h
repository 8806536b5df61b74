// Shared fixture of the host tests: a clean host before each test, and no
// array left behind after it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/host_session.h"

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

  // Runs `body` under a fresh trap, as a trapped callback does; gives the
  // error text when the body raised, kReturned when it returned.
  static constexpr const char* kReturned = "<returned>";
  template <typename Body>
  static std::string trapped(Body body) {
    static Body* current = nullptr;
    Body* outer = current;
    current = &body;
    SfrtTrap trap;
    SfrtTrap* previous = sfrt_current_trap();
    sfrt_install_trap(&trap);
    sfrt_clear_error_text();
    int raised = sfrt_protected_call(&trap, [](SimBlock*) { (*current)(); }, nullptr);
    sfrt_install_trap(previous);
    current = outer;
    return raised ? std::string(sfrt_error_text()) : std::string(kReturned);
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
