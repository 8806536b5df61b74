// A normal step allocates nothing: neither the FMU's entries nor the engine
// under them (every operator new of the process is counted, the FMU's and
// the host's included, since theirs resolve to this program's).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/fmu/importer.h"
#include "tests/fmu/me_rk4.h"

namespace {
std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};
}  // namespace

void* operator new(std::size_t n) {
  if (g_counting.load(std::memory_order_relaxed))
    g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Through a function of its own, so that the compiler does not take the
// replacement's free() for a mismatch with the operator new it pairs with.
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }

namespace {

using fmutest::Instance;

long allocations_during(const std::function<void()>& body) {
  g_allocations = 0;
  g_counting = true;
  body();
  g_counting = false;
  return g_allocations;
}

TEST(Allocations, StepsAndOutputsOfBothInterfacesAllocateNothing) {
  // The count sees the FMU's own allocations: an instance takes some.
  EXPECT_GT(allocations_during([] { Instance made(fmi2CoSimulation); }), 0);
  Instance cs(fmi2CoSimulation);
  ASSERT_EQ(cs.start(), fmi2OK) << cs.log_text();
  std::vector<fmi2ValueReference> refs;
  for (const char* name : fmutest::kTraceColumns)
    refs.push_back(fmutest::loaded_fmu().description.vr(name));
  double row[fmutest::kTraceWidth];
  ASSERT_EQ(cs.api().fmi2DoStep(cs.c(), 0, 0.01, fmi2True), fmi2OK);  // warmed up
  int failed = 0;
  EXPECT_EQ(allocations_during([&] {
              for (int k = 1; k <= 100; ++k) {
                failed += cs.api().fmi2DoStep(cs.c(), k * 0.01, 0.01, fmi2True) != fmi2OK;
                failed += cs.api().fmi2GetReal(cs.c(), refs.data(), refs.size(), row) != fmi2OK;
              }
            }),
            0);
  EXPECT_EQ(failed, 0) << cs.log_text();

  Instance me(fmi2ModelExchange);
  ASSERT_EQ(me.start(), fmi2OK) << me.log_text();
  ASSERT_EQ(fmutest::enter_continuous_time(&me), fmi2OK);
  double q[3] = {0.1, 0.2, 0.3}, dq[3];
  EXPECT_EQ(allocations_during([&] {
              for (int k = 0; k < 100; ++k) {
                failed += me.api().fmi2SetTime(me.c(), k * 1e-3) != fmi2OK;
                failed += me.api().fmi2SetContinuousStates(me.c(), q, 3) != fmi2OK;
                failed += me.api().fmi2GetDerivatives(me.c(), dq, 3) != fmi2OK;
                failed += me.api().fmi2GetReal(me.c(), refs.data(), refs.size(), row) != fmi2OK;
              }
            }),
            0);
  EXPECT_EQ(failed, 0) << me.log_text();
}

}  // namespace
