// The callback bridge through mexFunction: the rate rules, the error trap, the
// chart-name refusal, terminate without an instance, the locks, and the host
// glue's own refusals.
#include <cmath>
#include <limits>

#include "host/runtime/mex.h"
#include "host/runtime/sfrt.h"
#include "host/standin/default_functions.h"
#include "host/standin/test_hooks.h"
#include "model/shared/chart_method_table.h"
#include "tests/e2e/model_fixture.h"

namespace e2e {
namespace {

// Sends simulation methods to the model through its MEX entry and checks what the block record,
// the debugger recorder, the lock count and the current trap show afterwards. The usual order is
// SetWorkWidths, which puts the callbacks in place, then start, which makes the instance kept in
// user_data, then outputs, and terminate, which must release it. An error raised under the
// runtime's trap ends as the block's error status; one raised outside it, or by MATLAB itself,
// ends the MEX call. Hooks and overrides outlast the call they were set for, so the tests take
// them away before going on.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Begins with a blank because the chart name goes in front; when the name is empty the message has
// two blanks in a row.
constexpr char kNotPresent[] =
    " is not present in the compiled state machine. Cannot continue simulation.";

class BridgeTest : public ModelTest {
 protected:
  // Gateway runs seen by the debugger (tag 0 notifications) during one outputs call.
  int gateway_runs(SimBlock* b, bool major) {
    recorder_.clear();
    outputs(b, major);
    int runs = 0;
    for (const host::DebugEvent& e : recorder_.of_kind("debug_chart_call")) {
      if (e.args[2] == 0) ++runs;
    }
    return runs;
  }
};

TEST_F(BridgeTest, RateRulesDecideWhenTheGatewayRuns) {
  struct Case {
    double sample_time;
    bool major;
    bool same_time_as_last_output;
    int runs;
  };
  const Case cases[] = {
      {-1, true, false, 1},   {-1, false, false, 1},  // inherited: every call
      {0, true, false, 1},    {0, false, false, 1},    {0, false, true, 1},  // continuous
      {0.1, true, false, 1},  {0.1, false, false, 0},   // discrete: major steps only
      {kNaN, true, false, 1}, {kNaN, false, false, 0},  // NaN counts as discrete
      {-2, false, false, 0},
  };
  BlockPtr b = block(1);
  start(b.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "sample time " << c.sample_time << (c.major ? " major" : " minor"));
    b->sample_time = c.sample_time;
    b->t = 1.0;
    // t is 1, so 1.0 here means that outputs were already computed for this time, and 0.5 that
    // time has moved on. A continuous block runs its gateway in both cases.
    b->time_of_last_output = c.same_time_as_last_output ? 1.0 : 0.5;
    EXPECT_EQ(gateway_runs(b.get(), c.major), c.runs);
    EXPECT_FALSE(b->has_error_status) << b->error_status;
  }
  terminate(b.get());
}

// An error raised by the runtime during a step (as a range error would be).
TEST_F(BridgeTest, AnErrorInsideAStepBecomesTheErrorStatusAndTheNextCallStartsClean) {
  BlockPtr b = block(1);
  start(b.get());
  // The step at zero leaves 1.2 on output 1; the inputs are then changed so that a finished second
  // step would show another value.
  b->inputs[0] = {0, 0, 0};
  outputs(b.get());
  b->inputs[0] = {1, 1, 1};
  recorder_.clear();
  recorder_.hook = [](const host::DebugEvent& e) {
    if (is_line(e, 22)) sfrt_raise_error("Data '%s' is out of range.", "y");
  };
  outputs(b.get());
  recorder_.hook = nullptr;
  EXPECT_TRUE(b->has_error_status);
  EXPECT_EQ(b->error_status, "Data 'y' is out of range.");
  EXPECT_EQ(b->outputs[1][0], 1.2) << "outputs keep the previous step's values";
  EXPECT_EQ(recorder_.of_kind("symbol_scope_pop").size(), 0u)
      << "the rest of the step is abandoned";
  EXPECT_EQ(sfrt_current_trap(), nullptr) << "the remembered trap is back";

  // The next trapped call begins with an empty error text.
  std::string text_at_entry = "not seen";
  recorder_.hook = [&](const host::DebugEvent& e) {
    if (e.kind == "debug_chart_call" && text_at_entry == "not seen") {
      text_at_entry = sfrt_error_text();
    }
  };
  host::debugger::clear();  // the abandoned step's scope
  b->error_status.clear();
  b->has_error_status = false;
  outputs(b.get());
  recorder_.hook = nullptr;
  EXPECT_EQ(text_at_entry, "");
  EXPECT_FALSE(b->has_error_status);
  EXPECT_NE(b->outputs[1][0], 1.2);
  terminate(b.get());
}

TEST_F(BridgeTest, AnInitializeThatFailsLeavesTheTableUninitialized) {
  BlockPtr b = block(3);
  method(b.get(), kMethodSetWorkWidths);
  method(b.get(), kMethodStart);
  recorder_.hook = [](const host::DebugEvent& e) {
    if (e.kind == "debug_reset_instance_state") sfrt_raise_error("refused");
  };
  method(b.get(), kMethodInitializeConditions);
  recorder_.hook = nullptr;
  EXPECT_EQ(b->error_status, "refused");
  ASSERT_NE(b->user_data, nullptr);
  // The failed call leaves the instance in place with its flag at 0, so the same method can be
  // sent again and then sets it to 1.
  EXPECT_EQ(static_cast<ChartMethodTable*>(b->user_data)->initialized, 0u);
  b->has_error_status = false;
  method(b.get(), kMethodInitializeConditions);
  EXPECT_FALSE(b->has_error_status);
  EXPECT_EQ(static_cast<ChartMethodTable*>(b->user_data)->initialized, 1u);
  terminate(b.get());
}

struct UnknownBlockCase {
  const char* what;
  const char* machine;
  int chart;
  std::string path;
  std::string name;  // as the message gives it
};

// The name in the message is what follows the first slash of the path: Varnholt/Arm/Chart gives
// Arm/Chart, and Lonely gives nothing. Up to 899 characters it appears in full; from 900 on it is
// three dots and the last 900 characters, so a name of exactly 900 gets the dots though nothing is
// cut.
std::vector<UnknownBlockCase> unknown_blocks() {
  const std::string long_name(1000, 'n');
  const std::string long_tail = std::string(100, 'a') + std::string(900, 'b');
  return {
      {"another machine", "Other", 1, "Varnholt/Arm/Chart", "Arm/Chart"},
      {"a machine whose name begins with Varnholt", "Varnholt2", 1, "Varnholt/Arm/Chart",
       "Arm/Chart"},
      {"chart number 0", "Varnholt", 0, "Varnholt/Arm/Chart", "Arm/Chart"},
      {"chart number 4", "Varnholt", 4, "Varnholt/C4", "C4"},
      {"a path without a slash", "Other", 1, "Lonely", ""},
      {"a name of 899 characters", "Other", 1, "Varnholt/" + std::string(899, 'm'),
       std::string(899, 'm')},
      {"a name of 900 characters", "Other", 1, "Varnholt/" + std::string(900, 'm'),
       "..." + std::string(900, 'm')},
      {"a name of 1000 characters", "Other", 1, "Varnholt/" + long_tail,
       "..." + std::string(900, 'b')},
  };
}

BlockPtr unknown_block(const UnknownBlockCase& c) {
  host::BlockSpec block_spec;
  block_spec.machine = c.machine;
  block_spec.chart = c.chart;
  block_spec.path = c.path;
  block_spec.input_widths = {3};
  block_spec.output_widths = {1, 1, 1, 1};
  return host::make_block(block_spec);
}

TEST_F(BridgeTest, AnUnknownBlockIsRefusedWithTheChartName) {
  for (const UnknownBlockCase& c : unknown_blocks()) {
    SCOPED_TRACE(c.what);
    BlockPtr b = unknown_block(c);
    const std::string expected = "The chart name " + c.name + kNotPresent;
    // Untrapped: a MATLAB error.
    EXPECT_EQ(failing_method(b.get(), kMethodSetWorkWidths), expected);
    EXPECT_EQ(failing_method(b.get(), kMethodProcessParameters), expected);
    // Trapped: the block's error status; the library is not locked.
    method(b.get(), kMethodStart);
    EXPECT_EQ(b->error_status, expected);
    EXPECT_EQ(b->user_data, nullptr);
    EXPECT_EQ(host::lock_count(), 0);
    terminate(b.get());
  }
}

TEST_F(BridgeTest, AMatlabErrorAcrossATrappedCallbackLeavesNoDeadTrap) {
  BlockPtr b = block(1);
  method(b.get(), kMethodSetWorkWidths);
  // Makes the chart look-up that start performs fail with a MATLAB error, which unwinds past the
  // trap instead of returning to it.
  host::set_override("sfprivate", "get_machine_and_chart_file_number", {});
  EXPECT_EQ(failing_method(b.get(), kMethodStart), "injected failure");
  // A pointer left here would lead the next raise into a stack frame that no longer exists.
  EXPECT_EQ(sfrt_current_trap(), nullptr);
  host::clear_overrides();
  // The next raise outside a trap is a MATLAB error.
  UnknownBlockCase c{"", "Other", 1, "Varnholt/X", "X"};
  // The refusal of an unknown chart is raised with no trap set, so it must come out of the MEX
  // call as an error.
  BlockPtr other = unknown_block(c);
  EXPECT_EQ(failing_method(other.get(), kMethodSetWorkWidths),
            std::string("The chart name X") + kNotPresent);
  terminate(b.get());
  terminate(other.get());
}

// The look-up's MATLAB error is MATLAB's own, identifier and text as raised,
// from every method that looks the chart up; the arguments are gone.
TEST_F(BridgeTest, AFailingLookUpEndsWithMatlabsOwnError) {
  struct Case {
    const char* subcommand;
    const char* identifier;
    const char* text;
  };
  const Case cases[] = {
      {"get_sfun_block_specialization", "Varnholt:test:lookUp", "no specialization today"},
      {"get_machine_and_chart_file_number", "Varnholt:test:lookUp", "no machine: today"},
      {"get_machine_and_chart_file_number", "", "Plain: a message without identifier"},
      {"get_machine_and_chart_file_number", "", "Looks:like:one: but no identifier"},
      // MATLAB's text is text, not a format, with an identifier or without.
      {"get_sfun_block_specialization", "Varnholt:test:lookUp", "100%s sure: %d%s%s%n"},
      {"get_machine_and_chart_file_number", "", "%s%s%s%s"},
  };
  for (const Case& c : cases) {
    for (int code : {kMethodSetWorkWidths, kMethodStart, kMethodProcessParameters}) {
      SCOPED_TRACE(std::string(c.subcommand) + " in method " + std::to_string(code));
      BlockPtr b = block(3);
      method(b.get(), kMethodSetWorkWidths);  // the callbacks are in place
      // Takes the place of the regular function, fails for the one subcommand under test and
      // passes the others on. It holds c by reference, so it has to be replaced before the loop
      // moves to the next case.
      host::register_function(
          "sfprivate", [&c](int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
            char* sub = nrhs > 0 ? mxArrayToString(prhs[0]) : nullptr;
            const bool fails = sub != nullptr && std::string(sub) == c.subcommand;
            // Freed before the raise, which does not return here; the result of the comparison is
            // already kept in fails.
            mxFree(sub);
            if (fails) host::raise_matlab_error(c.identifier, c.text);
            host::sfprivate_function(nlhs, plhs, nrhs, prhs);
          });
      host::MexOutcome outcome = host::call_method(entry(), b.get(), code);
      host::register_function("sfprivate", host::sfprivate_function);
      EXPECT_FALSE(outcome.ok);
      EXPECT_EQ(outcome.identifier, c.identifier);
      EXPECT_EQ(outcome.error, c.text);
      EXPECT_EQ(outcome.leaked_temporaries, 0);
      EXPECT_FALSE(b->has_error_status) << "MATLAB's error passes the trap: " << b->error_status;
      EXPECT_EQ(sfrt_current_trap(), nullptr);
      terminate(b.get());
    }
  }
}

TEST_F(BridgeTest, TerminateWithoutAnInstanceTerminatesTheMachineAndUnlocks) {
  BlockPtr running = block(1);
  start(running.get());
  BlockPtr never_started = block(3);
  method(never_started.get(), kMethodSetWorkWidths);
  // Two more locks, so a count of 0 after terminate shows that the locks are released down to none
  // and not just by one.
  mexLock();
  mexLock();
  terminate(never_started.get());
  EXPECT_EQ(host::lock_count(), 0);
  EXPECT_TRUE(host::debugger::machines().back().terminated);
  EXPECT_NE(running->user_data, nullptr) << "another block's instance is untouched";
  // Drops the events of the first terminate, so the empty list below speaks for the second one
  // alone.
  recorder_.clear();
  terminate(running.get());
  EXPECT_EQ(running->user_data, nullptr);
  EXPECT_TRUE(recorder_.of_kind("debug_terminate_machine").empty())
      << "the machine terminates once per simulation";
}

TEST_F(BridgeTest, CallbacksNeedingAnInstanceRefuseBeforeStart) {
  BlockPtr b = block(1);
  method(b.get(), kMethodSetWorkWidths);
  for (int code : {kMethodOutputs, kMethodInitializeConditions, kMethodEnable}) {
    SCOPED_TRACE(code);
    // Reset each round, or the error of the previous method would pass for this one's.
    b->has_error_status = false;
    b->error_status.clear();
    method(b.get(), code);
    EXPECT_TRUE(b->has_error_status);
    EXPECT_NE(b->error_status.find("has not been started"), std::string::npos) << b->error_status;
  }
  terminate(b.get());
}

TEST_F(BridgeTest, ASecondStartIsRefusedAndKeepsTheFirstInstance) {
  BlockPtr b = block(1);
  start(b.get());
  // Kept to show by pointer that the refused start put no new instance in its place; the outputs
  // call below then shows that the first one still runs.
  void* table = b->user_data;
  method(b.get(), kMethodStart);
  EXPECT_EQ(b->error_status,
            "mdlStart was called for block 'Varnholt/Chart1', which has already been started.");
  EXPECT_EQ(b->user_data, table);
  b->has_error_status = false;
  outputs(b.get());
  EXPECT_FALSE(b->has_error_status);
  terminate(b.get());
}

TEST_F(BridgeTest, TheGlueAnswersMethodsWithoutACallback) {
  struct Case {
    int code;
    const char* status;
  };
  // Before SetWorkWidths even start and outputs have no callback and get the glue's own answer; a
  // method without a name, such as 150, is reported by its number.
  const Case before_111[] = {
      {kMethodStart, "Unexpected call to mdlStart"},
      {kMethodOutputs, "Unexpected call to mdlOutputs"},
      {150, "Unexpected call to method 150"},
  };
  BlockPtr b = block(1);
  for (const Case& c : before_111) {
    b->has_error_status = false;
    method(b.get(), c.code);
    EXPECT_EQ(b->error_status, c.status);
  }
  method(b.get(), kMethodSetWorkWidths);
  const Case after_111[] = {
      {kMethodDerivatives, "Unexpected call to mdlDerivatives"},  // emptied by the chart
      {kMethodInitializeSampleTimes,
       "mdlInitializeSampleTimes in sfc_sf should never be called directly"},
  };
  for (const Case& c : after_111) {
    b->has_error_status = false;
    method(b.get(), c.code);
    EXPECT_EQ(b->error_status, c.status);
  }
  // Without this flag the glue is expected to refuse the method even though SetWorkWidths has run.
  b->flags &= ~kSimFlagSavesOwnSimState;
  b->has_error_status = false;
  method(b.get(), kMethodGetSimState);
  EXPECT_EQ(b->error_status, "Unexpected call to mdlGetSimState");
  terminate(b.get());
}

TEST_F(BridgeTest, ProcessParametersMarksTheTunableParameters) {
  BlockPtr b = block(1);
  method(b.get(), kMethodSetWorkWidths);
  b->param_attributes = {0, 2, 1, 3};
  // Requests made by SetWorkWidths would otherwise be searched too.
  b->requests.clear();
  method(b.get(), kMethodProcessParameters);
  std::vector<int> marked;
  for (const SimBlock::Request& r : b->requests) {
    if (r.code == 33) marked.push_back(r.value);
  }
  // The attributes at indexes 0 to 3 are 0, 2, 1 and 3; the two marked, 2 and 3, are those with
  // the bit of value 2 set, so indexes 1 and 3 are expected.
  EXPECT_EQ(marked, (std::vector<int>{1, 3}));
  terminate(b.get());
}

// A host whose block record has narrower ports than the chart reads and writes
// is refused at start, before the chart touches a port.
TEST_F(BridgeTest, StartRefusesABlockWhosePortsAreNarrowerThanTheChart) {
  struct Case {
    int chart;
    std::vector<int> inputs, outputs;
    const char* message;
  };
  // Chart 3 gets widths for three output ports only, so its port 3 does not exist and is reported
  // as having 0 elements.
  const Case cases[] = {
      {1,
       {2},
       {1, 1, 1, 1},
       "The block 'Varnholt/Narrow' cannot run chart 1: its input port 0 has 2 elements, the "
       "chart's 'u' needs 3."},
      {2,
       {6},
       {1, 1},
       "The block 'Varnholt/Narrow' cannot run chart 2: its output port 1 has 1 elements, the "
       "chart's 'y' needs 3."},
      {3,
       {1},
       {1, 1, 1},
       "The block 'Varnholt/Narrow' cannot run chart 3: its output port 3 has 0 elements, the "
       "chart's 'z' needs 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chart);
    host::BlockSpec spec_of_block;
    spec_of_block.chart = c.chart;
    spec_of_block.path = "Varnholt/Narrow";
    spec_of_block.input_widths = c.inputs;
    spec_of_block.output_widths = c.outputs;
    BlockPtr b = host::make_block(spec_of_block);
    method(b.get(), kMethodSetWorkWidths);
    method(b.get(), kMethodStart);
    EXPECT_TRUE(b->has_error_status);
    EXPECT_EQ(b->error_status, c.message);
    EXPECT_EQ(b->user_data, nullptr) << "no instance was made";
    terminate(b.get());
  }
}

}  // namespace
}  // namespace e2e
