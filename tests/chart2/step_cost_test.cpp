// A chart 2 step, decomposition included, allocates nothing and makes no
// MATLAB call: counted with a replaced global operator new and the host's
// counters.
#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/e2e/model_fixture.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counts every allocation of the program, the loaded model library's included.
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Not inlined: GCC would otherwise see free() applied to what operator new
// returned and warn of a mismatch it cannot know is none.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace e2e {
namespace {

class Chart2StepCostTest : public ModelTest {};

long allocations_of_call(host::MexFunction entry, SimBlock* b, int code) {
  const long before = g_allocations.load();
  host::MexOutcome outcome = host::call_method(entry, b, code);
  const long count = g_allocations.load() - before;
  EXPECT_TRUE(outcome.ok) << outcome.error;
  return count;
}

TEST_F(Chart2StepCostTest, AnOutputsCallAllocatesNothingAndCallsNoMatlab) {
  host::debugger::set_observer(nullptr);
  BlockPtr b = block(2);
  start(b.get());
  outputs(b.get());  // the runtime grows its scope frame and line counters once
  host::faults::disarm();
  const long arrays = host::live_arrays();
  // Host method 108 finds no slot to run: what it allocates is the host's own
  // call of mexFunction.
  const long host_cost = allocations_of_call(entry(), b.get(), kMethodHost108);
  const std::vector<std::vector<double>> inputs = {
      {0.1, 0.2, 0.3, 1, 2, 3}, {0, 0, -0.3805063771123649, 1, 0, 1}, {2, -1, 0.5, 0, 0, 0}};
  for (const std::vector<double>& u : inputs) {
    b->inputs[0] = u;
    EXPECT_EQ(allocations_of_call(entry(), b.get(), kMethodOutputs), host_cost);
  }
  EXPECT_EQ(host::faults::calls(), 0) << "MATLAB calls";
  EXPECT_EQ(host::live_arrays(), arrays);
  EXPECT_FALSE(b->has_error_status) << b->error_status;
  terminate(b.get());
}

}  // namespace
}  // namespace e2e
