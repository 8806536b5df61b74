// Instances that cannot disturb each other: runs through several unpacked
// copies of the FMU, from as many threads at once, each equal bit for bit to
// the same run made alone; within glibc's namespaces each instance has a copy
// of the model library and the host to itself, past them (and in the shared
// mode) instances share one and take turns, with the same results. Each case
// runs in a process of its own (the namespaces a process has used stay used).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/fmu/fmu_copies.h"

namespace {

using fmutest::FmuCopy;
using fmutest::RunOutcome;
using fmutest::RunPlan;

// A run per plan, each with its own gain, so that a run disturbed by another
// (their state mixed, or one's steps taken in the other) shows.
std::vector<RunPlan> plans_of(size_t n) {
  std::vector<RunPlan> plans;
  for (size_t k = 0; k < n; ++k) plans.push_back({10.0 + 1.5 * static_cast<double>(k), 0.5});
  return plans;
}

std::vector<std::unique_ptr<FmuCopy>> copies_of(size_t n) {
  std::vector<std::unique_ptr<FmuCopy>> copies;
  for (size_t k = 0; k < n; ++k) {
    copies.push_back(std::make_unique<FmuCopy>());
    EXPECT_EQ(copies.back()->error(), "");
  }
  return copies;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The plans run `rounds` times, all at once over `copies`: every run equals
// the same plan's run alone. `logs` gets the logs of the last round.
void expect_runs_at_once_as_alone(size_t copies, size_t runs, int rounds,
                                  std::vector<std::string>* logs) {
  const std::vector<std::unique_ptr<FmuCopy>> fmus = copies_of(copies);
  const std::vector<RunPlan> plans = plans_of(runs);
  std::vector<RunOutcome> alone;
  for (size_t k = 0; k < plans.size(); ++k) {
    alone.push_back(fmutest::run_co_simulation(fmus[0]->api(), plans[k], "alone"));
    EXPECT_TRUE(alone.back().ok) << alone.back().log;
  }
  for (int round = 0; round < rounds; ++round) {
    const std::vector<RunOutcome> together = fmutest::run_in_threads(fmus, plans);
    logs->clear();
    for (size_t k = 0; k < plans.size(); ++k) {
      ASSERT_TRUE(together[k].ok) << "round " << round << ", run " << k << ":\n" << together[k].log;
      EXPECT_TRUE(same_bits(together[k].outputs, alone[k].outputs))
          << "round " << round << ", run " << k;
      logs->push_back(together[k].log);
    }
  }
}

size_t count_of(const std::vector<std::string>& logs, const char* text) {
  size_t n = 0;
  for (const std::string& log : logs) n += log.find(text) != std::string::npos;
  return n;
}

constexpr const char* kOwnCopy =
    "logEvents: fmi2Instantiate: the instance has the copy in link-map namespace";
constexpr const char* kSharedCopy = "logEvents: fmi2Instantiate: the instance shares";
constexpr const char* kProcessCopy =
    "logEvents: fmi2Instantiate: the instance shares the process's own copy";

// The sanitizer build shares the process's copy unless told otherwise.
#ifdef VARNHOLT_SANITIZE_BUILD
constexpr bool kNamespacesByDefault = false;
#else
constexpr bool kNamespacesByDefault = true;
#endif

TEST(ParallelInstances, TwoCopiesInTwoThreadsEachGiveTheirRunAlone) {
  std::vector<std::string> logs;
  expect_runs_at_once_as_alone(2, 2, 10, &logs);
  if (kNamespacesByDefault) {
    EXPECT_EQ(count_of(logs, kOwnCopy), 2u) << logs[0] << logs[1];
  }
}

TEST(ParallelInstances, EightThreadsOverFourCopiesEachGiveTheirRunAlone) {
  std::vector<std::string> logs;
  expect_runs_at_once_as_alone(4, 8, 5, &logs);
  if (kNamespacesByDefault) {
    EXPECT_EQ(count_of(logs, kOwnCopy), 8u) << logs[0];
  }
}

TEST(ParallelInstances, PastTheNamespacesInstancesShareACopyAndStillGiveTheirRunAlone) {
  // 20 alive at once over two copies: glibc's namespaces (11 by default, 15
  // at most) run out, and the second round reuses the idle copies of the first.
  std::vector<std::string> logs;
  expect_runs_at_once_as_alone(2, 20, 2, &logs);
  if (kNamespacesByDefault) {
    EXPECT_GE(count_of(logs, kOwnCopy), 2u);
    EXPECT_LE(count_of(logs, kOwnCopy), 15u);
    EXPECT_GE(count_of(logs, kSharedCopy), 5u);
    EXPECT_EQ(count_of(logs, kOwnCopy) + count_of(logs, kSharedCopy), 20u);
  }
}

TEST(ParallelInstances, InTheSharedModeAllShareTheProcesssCopyAndStillGiveTheirRunAlone) {
  setenv("VARNHOLT_FMU_ISOLATION", "shared", 1);
  std::vector<std::string> logs;
  expect_runs_at_once_as_alone(4, 8, 3, &logs);
  unsetenv("VARNHOLT_FMU_ISOLATION");
  EXPECT_EQ(count_of(logs, kProcessCopy), 8u) << logs[0];
}

TEST(ParallelInstances, AnUnknownIsolationModeIsRefusedAndNamed) {
  FmuCopy fmu;
  ASSERT_EQ(fmu.error(), "");
  setenv("VARNHOLT_FMU_ISOLATION", "separate", 1);
  const RunOutcome run = fmutest::run_co_simulation(fmu.api(), {}, "refused");
  unsetenv("VARNHOLT_FMU_ISOLATION");
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.log,
            "logStatusError: fmi2Instantiate: VARNHOLT_FMU_ISOLATION is \"separate\": it is "
            "\"namespace\" or "
            "\"shared\"\n");
}

}  // namespace
