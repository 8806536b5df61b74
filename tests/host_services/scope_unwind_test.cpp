// A raise that abandons a block body between its scope push and pop leaves no
// scope frame behind pointing into the abandoned stack.
#include <gtest/gtest.h>

#include "host/host_session.h"
#include "host/sfrt.h"

namespace {

const char* const kNames[] = {"a", "b"};

void body_that_raises(void*) {
  double a = 1, b = 2;
  uint32_t scratch[2];
  sfrt_symbol_scope_push(0, 2, 2, kNames, scratch);
  sfrt_symbol_scope_add(&a, 0, nullptr, nullptr);
  sfrt_symbol_scope_add(&b, 1, nullptr, nullptr);
  sfrt_raise_error("abandoned at depth %d", 1);
}

TEST(ScopeUnwind, AProtectedCallThatCatchesARaiseDropsTheBodysScopes) {
  ASSERT_TRUE(host::debugger::scope().empty());
  SfrtTrap trap;
  EXPECT_EQ(sfrt_protected_call(&trap, body_that_raises, nullptr), 1);
  EXPECT_TRUE(host::debugger::scope().empty());
}

TEST(ScopeUnwind, AMatlabErrorEndingAHostCallDropsTheBodysScopes) {
  // No trap: the raise becomes a MATLAB error that ends the call.
  const host::MexOutcome o = host::call_in_mex_context([] { body_that_raises(nullptr); });
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.error, "abandoned at depth 1");
  EXPECT_TRUE(host::debugger::scope().empty());
}

}  // namespace
