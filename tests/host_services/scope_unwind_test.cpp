// A raise that abandons a block body between its scope push and pop leaves no
// scope frame behind pointing into the abandoned stack.
#include <gtest/gtest.h>

#include "host/runtime/host_session.h"
#include "host/runtime/sfrt.h"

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

// The same with the variables registered as one table, which the runtime only
// notes: what it noted points into the abandoned stack as well.
void body_with_a_table_that_raises(SimBlock*) {
  double a = 1, b = 2;
  double* const addresses[] = {&a, &b};
  const SfrtScopeVariable rows[] = {{0, 1, nullptr, nullptr}, {1, 0, nullptr, nullptr}};
  uint32_t scratch[2];
  sfrt_symbol_scope_push(0, 2, 2, kNames, scratch);
  sfrt_symbol_scope_add_table(addresses, rows, 2);
  sfrt_raise_error("abandoned at depth %d", 1);
}

TEST(ScopeUnwind, ARaiseAfterATableDropsTheTableWithTheScope) {
  SfrtTrap trap;
  SfrtTrap* previous = sfrt_current_trap();
  sfrt_install_trap(&trap);
  EXPECT_EQ(sfrt_protected_call(&trap, body_with_a_table_that_raises, nullptr), 1);
  sfrt_install_trap(previous);
  EXPECT_TRUE(host::debugger::scope().empty());
  // A later body's scope holds only its own variables.
  double c = 3;
  uint32_t scratch[1];
  sfrt_symbol_scope_push(0, 2, 1, kNames, scratch);
  sfrt_symbol_scope_add(&c, 1, nullptr, nullptr);
  ASSERT_EQ(host::debugger::scope().size(), 1u);
  EXPECT_EQ(host::debugger::scope()[0].address, &c);
  sfrt_symbol_scope_pop();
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
