// The fixture of the end-to-end tests: the built model library loaded as the
// host loads it, driven only through mexFunction, with the host's counters
// checked after every test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/runtime/host_session.h"

namespace e2e {

using BlockPtr = std::unique_ptr<SimBlock, void (*)(SimBlock*)>;

// The model library, opened once per test program; a locked library stays
// loaded anyway, as the platform keeps it.
host::MexFunction model_entry();

// Every debugger event of the runtime, in order. A hook, when set, runs on
// each event (a debugger held at a line writes variables from there).
class Recorder : public host::DebugObserver {
 public:
  void on_event(const host::DebugEvent& event) override;
  std::vector<host::DebugEvent> events;
  std::function<void(const host::DebugEvent&)> hook;
  // Events of one kind, in order.
  std::vector<host::DebugEvent> of_kind(const std::string& kind) const;
  void clear() { events.clear(); }
};

// A line hook event is for `line`.
bool is_line(const host::DebugEvent& event, int line);

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  host::MexFunction entry() const { return entry_; }
  BlockPtr block(int chart, const std::string& path = "");

  // A host run-time call that must succeed as a MATLAB call and leave no temporary.
  void method(SimBlock* block, double code);
  // A host run-time call expected to end in a MATLAB error; gives its text.
  std::string failing_method(SimBlock* block, double code);
  // Set work widths, start and initialize conditions, each as the host sends them.
  void start(SimBlock* block);
  // Outputs in the step kind asked for.
  void outputs(SimBlock* block, bool major = true);
  void terminate(SimBlock* block);

  // A command call; results (nlhs of them) belong to the test.
  host::MexOutcome command_args(const std::vector<const mxArray*>& args, int nlhs,
                                mxArray** results);
  host::MexOutcome command(const std::vector<std::string>& texts, int nlhs = 1,
                           mxArray** results = nullptr);

  Recorder recorder_;

 private:
  host::MexFunction entry_ = nullptr;
  long arrays_at_start_ = 0;
};

}  // namespace e2e
