// Test helper shared by the test programs: runs a body under an error trap of
// its own, as the callback bridge runs a chart step.
#pragma once

#include <string>

#include "host/runtime/sfrt.h"

namespace test_support {

inline constexpr const char* kReturned = "<returned>";

// Gives the runtime's error text when `body` raised, kReturned when it returned.
template <typename Body>
std::string run_trapped_body(Body body) {
  SfrtTrap trap;
  sfrt_clear_error_text();
  const int raised = sfrt_protected_call(
      &trap, +[](Body* b) { (*b)(); }, &body);
  return raised ? std::string(sfrt_error_text()) : std::string(kReturned);
}

}  // namespace test_support
