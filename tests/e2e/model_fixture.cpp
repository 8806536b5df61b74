// The end-to-end fixture: loading the model library, the debugger recorder and
// the host calls every test makes.
#include "tests/e2e/model_fixture.h"
#include "host/standin/test_hooks.h"
#include "sim/engine/chart_ports.h"

namespace e2e {

// Drives the model library through its MEX entry point, as the host would, and checks the host's
// counters around each test. The library is opened on first use, and SetUp takes its entry, resets
// the host and attaches the recorder. The helpers then send method codes or commands through that
// entry and turn failures and leaked temporaries into test failures. TearDown compares live arrays
// with the count SetUp took.
host::MexFunction model_entry() {
  static host::ModelLibrary* library = [] {
    auto* lib = new host::ModelLibrary;  // kept for the whole program
    std::string error;
    // ADD_FAILURE doesn't leave the lambda, so a library that failed to open is kept as well and
    // no later test tries again.
    if (!lib->open(VARNHOLT_MODEL_LIBRARY_PATH, &error)) {
      ADD_FAILURE() << "cannot load the model library: " << error;
    }
    return lib;
  }();
  return library->entry();
}

void Recorder::on_event(const host::DebugEvent& event) {
  events.push_back(event);
  // The event is stored first, so a hook finds it as the last entry of events.
  if (hook) hook(event);
}

std::vector<host::DebugEvent> Recorder::of_kind(const std::string& kind) const {
  std::vector<host::DebugEvent> found;
  for (const host::DebugEvent& e : events) {
    if (e.kind == kind) found.push_back(e);
  }
  return found;
}

bool is_line(const host::DebugEvent& event, int line) {
  // The size test guards args[2]. The sign counts: the end of a script function is announced as
  // the negated line, so -5 doesn't match 5.
  return event.kind == "debug_line_hook" && event.args.size() >= 3 && event.args[2] == line;
}

void ModelTest::SetUp() {
  entry_ = model_entry();
  // A failure here leaves SetUp at once; GoogleTest then skips the test body but still runs
  // TearDown.
  ASSERT_NE(entry_, nullptr);
  host::reset_host_state();
  host::debugger::clear();
  host::debugger::set_observer(&recorder_);
  // Counted after the reset, so arrays that outlived earlier work aren't charged to this test.
  arrays_at_start_ = host::live_arrays();
}

void ModelTest::TearDown() {
  // The recorder is a member of the fixture, so the debugger must drop its pointer before the
  // fixture is destroyed.
  host::debugger::set_observer(nullptr);
  host::reset_host_state();
  EXPECT_EQ(host::live_arrays(), arrays_at_start_) << "MATLAB arrays left alive";
  EXPECT_EQ(host::lock_count(), 0) << "the library is still locked";
  host::debugger::clear();
}

BlockPtr ModelTest::block(int chart, const std::string& path) {
  host::BlockSpec block_spec = sim::chart_block_spec(chart);
  block_spec.path = path;
  return host::make_block(block_spec);
}

void ModelTest::method(SimBlock* block, double code) {
  host::MexOutcome outcome = host::call_method(entry_, block, code);
  EXPECT_TRUE(outcome.ok) << "method " << code << ": " << outcome.error;
  EXPECT_EQ(outcome.leaked_temporaries, 0) << "method " << code;
}

std::string ModelTest::failing_method(SimBlock* block, double code) {
  host::MexOutcome outcome = host::call_method(entry_, block, code);
  EXPECT_FALSE(outcome.ok) << "method " << code << " succeeded";
  EXPECT_EQ(outcome.leaked_temporaries, 0) << "method " << code;
  return outcome.error;
}

void ModelTest::start(SimBlock* block) {
  method(block, kMethodSetWorkWidths);
  method(block, kMethodStart);
  method(block, kMethodInitializeConditions);
}

void ModelTest::outputs(SimBlock* block, bool major) {
  block->major_time_step = major;
  method(block, kMethodOutputs);
}

void ModelTest::terminate(SimBlock* block) { method(block, kMethodTerminate); }

host::MexOutcome ModelTest::command_args(const std::vector<const mxArray*>& args, int nlhs,
                                         mxArray** results) {
  // A MEX function may set its first output even when nlhs is 0, hence at least one slot. Slots
  // start null, so an output left unset reaches the caller as nullptr.
  std::vector<mxArray*> slots(static_cast<std::size_t>(nlhs > 0 ? nlhs : 1), nullptr);
  host::MexOutcome outcome =
      host::call_command(entry_, nlhs, slots.data(), static_cast<int>(args.size()),
                         const_cast<const mxArray**>(args.data()));
  for (int i = 0; i < nlhs; ++i) {
    if (results != nullptr) {
      results[i] = slots[static_cast<std::size_t>(i)];
    } else {
      mxDestroyArray(slots[static_cast<std::size_t>(i)]);
    }
  }
  EXPECT_EQ(outcome.leaked_temporaries, 0);
  return outcome;
}

host::MexOutcome ModelTest::command(const std::vector<std::string>& texts, int nlhs,
                                    mxArray** results) {
  std::vector<mxArray*> args;
  for (const std::string& t : texts) args.push_back(mxCreateString(t.c_str()));
  host::MexOutcome outcome =
      command_args(std::vector<const mxArray*>(args.begin(), args.end()), nlhs, results);
  // The input strings are released here whatever the outcome; only the results pass to the caller.
  for (mxArray* a : args) mxDestroyArray(a);
  return outcome;
}

}  // namespace e2e
