// What the host's own call of mexFunction costs: a run-time call of a block
// made by make_block allocates nothing (its arguments are the block's), for
// every method code and whatever the call did before.
#include "host/standin/test_hooks.h"
#include "tests/host/host_test_support.h"
#include "tests/support/allocation_count.h"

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
    const long before = test_support::allocation_count();
    host::MexOutcome outcome = host::call_method(quiet_entry, block.get(), code);
    EXPECT_EQ(test_support::allocation_count(), before);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(g_code_seen, code);
  }
  EXPECT_EQ(host::live_arrays(), arrays_at_start_);
}

}  // namespace
