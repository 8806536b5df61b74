// A normal step of each chart, chart 2's decomposition included, allocates
// nothing, creates no MATLAB array and makes no MATLAB call: counted with the
// replaced global operator new and the host's counters.
#include <vector>

#include "host/standin/test_hooks.h"
#include "tests/e2e/model_fixture.h"
#include "tests/support/allocation_count.h"

namespace e2e {
namespace {

class StepCostTest : public ModelTest {};

// Allocations of one host call of `code`, the host's own bookkeeping included.
long allocations_of_call(host::MexFunction entry, SimBlock* b, int code) {
  const long before = test_support::allocation_count();
  host::MexOutcome outcome = host::call_method(entry, b, code);
  const long count = test_support::allocation_count() - before;
  EXPECT_TRUE(outcome.ok) << outcome.error;
  return count;
}

TEST_F(StepCostTest, AnOutputsCallAllocatesNothingAndCallsNoMatlab) {
  struct Case {
    int chart;
    std::vector<std::vector<double>> inputs;  // one input vector a step
  };
  const Case cases[] = {
      {1, {{0, 0, 0}, {0.1, 0, 0}, {0.2, 0, 0}}},
      // The second pose is the path's nearest to singular.
      {2, {{0.1, 0.2, 0.3, 1, 2, 3}, {0, 0, -0.3805063771123649, 1, 0, 1}, {2, -1, 0.5, 0, 0, 0}}},
      {3, {{0}, {0.1}, {0.2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chart);
    host::debugger::set_observer(nullptr);
    BlockPtr b = block(c.chart);
    start(b.get());
    outputs(b.get());  // the runtime grows its scope frame and line counters once
    host::faults::disarm();
    const long arrays = host::live_arrays();
    // Host method 108 reaches the trapped bridge and finds no slot to run:
    // what it allocates is the host's own call of mexFunction.
    const long host_cost = allocations_of_call(entry(), b.get(), kMethodHost108);
    for (const std::vector<double>& u : c.inputs) {
      b->inputs[0] = u;
      EXPECT_EQ(allocations_of_call(entry(), b.get(), kMethodOutputs), host_cost);
    }
    EXPECT_EQ(host::faults::calls(), 0) << "MATLAB calls";
    EXPECT_EQ(host::live_arrays(), arrays);
    EXPECT_FALSE(b->has_error_status) << b->error_status;
    terminate(b.get());
  }
}

}  // namespace
}  // namespace e2e
