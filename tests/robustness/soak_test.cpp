// The soak: in one process, simulations back to back, one long run with a
// state save and restore every 1000 steps, and load-run-unload cycles of the
// model library. Live arrays, locks and resident memory come back to where
// they started, and every trace equals its reference bit for bit.
//
// CI runs the full count of simulations and library cycles but a long run of
// 2·10^4 steps; VARNHOLT_SOAK_FULL=1 runs it with 10^6 steps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "host/runtime/sfrt.h"
#include "host/standin/test_hooks.h"
#include "sim/engine/error.h"
#include "tests/robustness/robustness_support.h"

namespace robustness {
namespace {

bool full_soak() {
  const char* v = std::getenv("VARNHOLT_SOAK_FULL");
  return v != nullptr && std::string(v) == "1";
}

// Resident memory may grow by the allocator's own caches once; past the
// warm-up the soak allows this much and no more.
constexpr long kResidentSlack = 2l << 20;
constexpr long kRoundTripEvery = 1000;

bool library_mapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  const std::string name = path.substr(path.find_last_of('/') + 1);
  while (std::getline(maps, line))
    if (line.find(name) != std::string::npos) return true;
  return false;
}

struct Start {
  long arrays = host::live_arrays();
  long resident = resident_bytes();
};

void expect_back_to(const Start& start, const char* phase) {
  const long resident = resident_bytes();
  std::printf(
      "%s: resident %.2f MiB before, %.2f MiB after; live arrays %ld -> %ld; locks %d; "
      "debugger machine records %zu\n",
      phase, start.resident / 1048576.0, resident / 1048576.0, start.arrays, host::live_arrays(),
      host::lock_count(), host::debugger::machines().size());
  EXPECT_EQ(host::live_arrays(), start.arrays) << phase;
  EXPECT_EQ(host::lock_count(), 0) << phase;
  EXPECT_EQ(sfrt_current_trap(), nullptr) << phase;
// The sanitizer's quarantine keeps freed memory resident; an emulator's own
// memory is most of an emulated process's.
#if !defined(VARNHOLT_SANITIZED) && !defined(VARNHOLT_EMULATED)
  EXPECT_LE(resident - start.resident, kResidentSlack) << phase << ": resident memory grew";
#endif
}

class Soak : public ::testing::Test {
 protected:
  void SetUp() override { host::reset_host_state(); }
  void TearDown() override { host::reset_host_state(); }
};

TEST_F(Soak, SimulationsBackToBack) {
  const long runs = 1000;
  host::ModelLibrary library;
  std::string error;
  ASSERT_TRUE(library.open(host::ModelLibrary::default_path(), &error)) << error;
  const RunReport reference = run_default_simulation(library.entry());
  ASSERT_TRUE(reference.completed) << reference.error;
  for (int i = 0; i < 10; ++i) run_default_simulation(library.entry());  // warm-up

  const Start start;
  for (long i = 0; i < runs; ++i) {
    RunReport r = run_default_simulation(library.entry());
    ASSERT_TRUE(r.completed) << "run " << i << ": " << r.error;
    std::string why;
    ASSERT_TRUE(same_bits(r.trace, reference.trace, &why)) << "run " << i << ": " << why;
  }
  expect_back_to(start, "simulations back to back");
  EXPECT_TRUE(library.close());
}

// Samples of one long run, saving and restoring every block's state every
// kRoundTripEvery samples when asked; gives the digest of the samples.
TraceDigest long_run(host::MexFunction entry, long steps, bool round_trips) {
  TraceDigest digest;
  sim::RunSettings settings;
  settings.stop_time = static_cast<double>(steps) * settings.step;
  sim::Simulation simulation(entry, settings);
  simulation.set_up();
  for (;;) {
    digest.add(simulation.sample());
    if (round_trips && simulation.samples_done() % kRoundTripEvery == 0) {
      sim::TrackingLoop& loop = simulation.loop();
      for (int i = 0; i < sim::TrackingLoop::kBlockCount; ++i) {
        sim::MxPtr state = loop.block(i).get_state();
        loop.block(i).set_state(state.get());
      }
    }
    if (simulation.at_last_sample()) break;
    simulation.advance();
  }
  EXPECT_EQ(simulation.terminate(), "");
  return digest;
}

TEST_F(Soak, LongRunWithStateRoundTrips) {
  const long steps = full_soak() ? 1000000 : 20000;
  host::ModelLibrary library;
  std::string error;
  ASSERT_TRUE(library.open(host::ModelLibrary::default_path(), &error)) << error;
  try {
    const TraceDigest reference = long_run(library.entry(), steps, false);
    const Start start;
    const TraceDigest digest = long_run(library.entry(), steps, true);
    std::printf("long run: %ld samples, %ld state round trips\n", digest.samples(),
                digest.samples() / kRoundTripEvery);
    EXPECT_EQ(digest.samples(), steps + 1);
    EXPECT_EQ(digest.value(), reference.value()) << "the round trips changed the trace";
    expect_back_to(start, "long run");
  } catch (const sim::Error& e) {
    FAIL() << e.what();
  }
  EXPECT_TRUE(library.close());
}

TEST_F(Soak, LoadRunUnloadCycles) {
  const long cycles = 100;
  const std::string path = host::ModelLibrary::default_path();
  ASSERT_FALSE(library_mapped(path)) << "another part of the program holds the library";
  Trace reference;
  Start start;
  for (long i = 0; i < cycles; ++i) {
    host::ModelLibrary library;
    std::string error;
    ASSERT_TRUE(library.open(path, &error)) << "cycle " << i << ": " << error;
    if (i == 0) {
      // While a simulation holds the lock the host keeps the library loaded.
      sim::RunSettings settings;
      settings.stop_time = kShortStopTime;
      sim::Simulation simulation(library.entry(), settings);
      simulation.set_up();
      EXPECT_GT(host::lock_count(), 0);
      EXPECT_FALSE(library.close()) << "a locked library was unloaded";
      EXPECT_TRUE(library_mapped(path));
      EXPECT_EQ(simulation.terminate(), "");
    }
    RunReport r = run_default_simulation(library.entry());
    ASSERT_TRUE(r.completed) << "cycle " << i << ": " << r.error;
    if (i == 0) {
      reference = r.trace;
    } else {
      std::string why;
      ASSERT_TRUE(same_bits(r.trace, reference, &why)) << "cycle " << i << ": " << why;
    }
    ASSERT_TRUE(library.close()) << "cycle " << i << ": the unlocked library was kept";
    ASSERT_FALSE(library_mapped(path)) << "cycle " << i << ": the library stayed mapped";
    // The allocator's caches settle over the first cycles.
    if (i == 4) start = Start();
  }
  expect_back_to(start, "load-run-unload cycles");
}

}  // namespace
}  // namespace robustness
