// What the host's own call of mexFunction costs: a run-time call of a block
// made by make_block allocates nothing (its arguments are the block's), for
// every method code and whatever the call did before.
#include <cstdlib>
#include <new>

#include "tests/host/host_test_support.h"

namespace {
long g_allocations = 0;
}

// The replacement pairs malloc with free; the compiler cannot see that the
// two replaced operators belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using CallCostTest = HostTest;

double g_code_seen = 0;
void quiet_entry(int, mxArray*[], int, const mxArray* prhs[]) {
  g_code_seen = mxGetScalar(prhs[3]);
}

TEST_F(CallCostTest, ARunTimeCallOfAMadeBlockAllocatesNothing) {
  auto block = host::make_block({});
  const double codes[] = {kMethodOutputs, kMethodOutputs, kMethodDerivatives,
                          kMethodInitializeConditions, kMethodOutputs};
  for (double code : codes) {
    SCOPED_TRACE(code);
    const long before = g_allocations;
    host::MexOutcome outcome = host::call_method(quiet_entry, block.get(), code);
    EXPECT_EQ(g_allocations, before);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(g_code_seen, code);
  }
  EXPECT_EQ(host::live_arrays(), arrays_at_start_);
}

}  // namespace
