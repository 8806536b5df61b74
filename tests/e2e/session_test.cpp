// A host session for blocks of charts 1 and 3 through the built library: the
// lifecycle, the outputs bit for bit, the debugger events of one step, writes
// through the marshallers at a line, and two instances of one chart.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/standin/test_hooks.h"
#include "tests/e2e/model_fixture.h"

namespace e2e {
namespace {

// Drives simulated blocks through the calls a host makes, in the order set work widths, start,
// initialize conditions, outputs, terminate, and checks what each stage leaves behind. A test
// fills input port 0, makes an outputs call and reads the results from output port 1 upwards.
// Debugger events of the calls collect in recorder_; a test clears it after the start when its
// indices or counts must refer to one step alone. Through recorder_.hook a test can also act in
// the middle of a step. The machine and instance lists of host::debugger are shared by the blocks,
// which is how the tests see what a start has registered.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kHalfPi = 1.5707963267948966;  // the double nearest to pi/2

// Equal bit for bit, or both NaN.
::testing::AssertionResult same_double(double expected, double actual) {
  // NaN needs its own rule: two NaNs may differ in sign or payload, and the byte comparison below
  // would then call them unequal.
  if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
  // Comparing bytes also tells 0.0 from -0.0, which == would take as equal, so an expected 0.0
  // rejects a result of -0.0.
  if (std::memcmp(&expected, &actual, sizeof(double)) == 0) return ::testing::AssertionSuccess();
  // The decimal form shows six digits by default and can print two neighbouring doubles alike; the
  // hexfloat form after it shows the last bit.
  return ::testing::AssertionFailure()
         << "expected " << expected << ", got " << actual << std::hexfloat << " (" << expected
         << " vs " << actual << ")";
}

class SessionTest : public ModelTest {};

// `input` replaces the whole of input port 0, so its length must fit the chart: three angles for
// chart 1, one time for chart 3. x, y and z are compared with output ports 1, 2 and 3.
struct OutputCase {
  const char* what;
  std::vector<double> input;
  double x, y, z;
};

// One instance serves both passes. The major pass ends with a NaN case and the minor pass begins
// with zero angles again, so a NaN kept from one step to the next would show there.
TEST_F(SessionTest, Chart1OutputsBitForBitThroughTheWholeLifecycle) {
  const std::vector<OutputCase> cases = {
      {"zero angles", {0, 0, 0}, 1.2, 0.3, -0.5},
      // cos(pi/2) is 6.123233995736766e-17, so x is -0.3 plus a few ulps.
      {"q1 = pi/2", {kHalfPi, 0, 0}, -0.29999999999999993, 1.2, -0.5},
      // z does not depend on q1.
      {"q1 NaN", {kNaN, 0, 0}, kNaN, kNaN, -0.5},
      {"q2 NaN", {0, kNaN, 0}, kNaN, kNaN, kNaN},
  };
  BlockPtr b = block(1);
  start(b.get());
  EXPECT_EQ(b->error_status, "");
  for (bool major : {true, false}) {
    for (const OutputCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (major ? " (major step)" : " (minor step)"));
      b->inputs[0] = c.input;
      outputs(b.get(), major);
      EXPECT_FALSE(b->has_error_status) << b->error_status;
      EXPECT_TRUE(same_double(c.x, b->outputs[1][0]));
      EXPECT_TRUE(same_double(c.y, b->outputs[2][0]));
      EXPECT_TRUE(same_double(c.z, b->outputs[3][0]));
      EXPECT_TRUE(same_double(0.0, b->outputs[0][0])) << "output port 0 is never written";
    }
  }
  method(b.get(), kMethodEnable);
  method(b.get(), kMethodDisable);
  EXPECT_FALSE(b->has_error_status) << b->error_status;
  terminate(b.get());
  EXPECT_EQ(b->user_data, nullptr);
}

// The expected numbers can be worked out by hand: with R = cos 0.2 + 0.2 cos 0.5 - 0.5 sin 0.5 =
// 0.915870, x = R cos 0.1 - 0.3 sin 0.1 = 0.881345 and y = R sin 0.1 + 0.3 cos 0.1 = 0.389936.
TEST_F(SessionTest, Chart1ValuesAwayFromTheAxes) {
  BlockPtr b = block(1);
  start(b.get());
  b->inputs[0] = {0.1, 0.2, 0.3};
  outputs(b.get());
  // The constants have 14 decimals, too few to fix every bit of a double, hence a tolerance here
  // in place of same_double.
  EXPECT_NEAR(b->outputs[1][0], 0.88134475917310, 1e-13);
  EXPECT_NEAR(b->outputs[2][0], 0.38993571292600, 1e-13);
  EXPECT_NEAR(b->outputs[3][0], -0.73334571946109, 1e-13);
  terminate(b.get());
}

// Chart 3 takes a single number, t. The same expectations hold for major and minor steps, and the
// NaN that ends the first pass must not reach t = 0 in the second.
TEST_F(SessionTest, Chart3OutputsBitForBit) {
  const std::vector<OutputCase> cases = {
      {"t = 0", {0}, 1.2, 0.0, 0.0},
      // 1.2 cos(pi/2) is 1.2 times 6.123233995736766e-17.
      {"t = pi/2", {kHalfPi}, 7.347880794884119e-17, 1.2, 1.0},
      {"t NaN", {kNaN}, kNaN, kNaN, kNaN},
  };
  BlockPtr b = block(3);
  start(b.get());
  for (bool major : {true, false}) {
    for (const OutputCase& c : cases) {
      SCOPED_TRACE(c.what);
      b->inputs[0] = c.input;
      outputs(b.get(), major);
      EXPECT_FALSE(b->has_error_status) << b->error_status;
      EXPECT_TRUE(same_double(c.x, b->outputs[1][0]));
      EXPECT_TRUE(same_double(c.y, b->outputs[2][0]));
      EXPECT_TRUE(same_double(c.z, b->outputs[3][0]));
    }
  }
  terminate(b.get());
}

TEST_F(SessionTest, SetWorkWidthsInstallsTheCallbacksAndDeclaresTheChart) {
  BlockPtr b = block(1);
  // The table is empty until set work widths has run, so the entries found below come from that
  // one call.
  EXPECT_TRUE(b->methods.empty());
  method(b.get(), 111.7);  // counts as method 111
  for (int code : {101, 102, 104, 107, 108, 111, 117, 118, 119, 134, 139, 140}) {
    EXPECT_NE(b->methods[code], nullptr) << "method " << code;
  }
  EXPECT_EQ(b->methods[kMethodDerivatives], nullptr) << "the chart empties the derivatives slot";
  EXPECT_EQ(b->checksum[0], 2851985725u);
  EXPECT_EQ(b->checksum[1], 95041796u);
  EXPECT_EQ(b->checksum[2], 2507091398u);
  EXPECT_EQ(b->checksum[3], 1529883478u);
  EXPECT_NE(b->options & (1u << 29), 0u);
  EXPECT_NE(b->flags & (1u << 10), 0u);
  std::vector<int> codes;  // besides the handle look-ups (request 21)
  for (const SimBlock::Request& r : b->requests) {
    // How many look-ups there are, and where they fall, is not fixed by this test; the other
    // requests keep their order.
    if (r.code != 21) codes.push_back(r.code);
  }
  EXPECT_EQ(codes, std::vector<int>{197}) << "a normal simulation asks nothing of the tools";
  // Taken from the unfiltered list, so this also demands that no look-up follows request 197.
  const SimBlock::Request& last = b->requests.back();
  EXPECT_EQ(last.code, 197);
  EXPECT_EQ(last.value, 0);
  EXPECT_EQ(last.pointed_byte, 1);
  EXPECT_EQ(b->user_data, nullptr) << "no instance before start";
  // Terminate is called here on a block that was never started, with user_data still null.
  terminate(b.get());
}

// Calls the two methods one by one instead of start(), so that initialize conditions does not run
// and what is seen is the work of start itself.
TEST_F(SessionTest, StartCreatesTheInstanceAndLocksTheLibrary) {
  BlockPtr b = block(3);
  method(b.get(), kMethodSetWorkWidths);
  method(b.get(), kMethodStart);
  EXPECT_NE(b->user_data, nullptr);
  EXPECT_NE(b->options & 0x200000u, 0u);
  EXPECT_GT(host::lock_count(), 0);
  // ASSERT, because the next line takes element 0 of the list.
  ASSERT_EQ(host::debugger::instances().size(), 1u);
  const host::InstanceRecord& record = host::debugger::instances()[0];
  EXPECT_EQ(record.chart_file_number, 3);
  EXPECT_EQ(record.path, "Varnholt/Chart3");
  EXPECT_EQ(record.block, b.get());
  ASSERT_EQ(record.data.size(), 4u);
  // The value addresses are the port signals; inputs cannot be written.
  EXPECT_EQ(record.data.at(0).value, b->outputs[1].data());
  // Data numbers are not port numbers: in chart 3, data 0 is x and data 2 is the input t.
  EXPECT_EQ(record.data.at(2).value, b->inputs[0].data());
  EXPECT_EQ(record.data.at(2).write, nullptr);
  EXPECT_NE(record.data.at(3).write, nullptr);
  terminate(b.get());
  // Checks that terminate gives back as many locks as start took; the number itself is left open
  // above.
  EXPECT_EQ(host::lock_count(), 0);
}

// The events of one outputs call of chart 1, as the gateway and the body make them.
TEST_F(SessionTest, OneChart1StepSendsTheDebuggerProtocolInOrder) {
  BlockPtr b = block(1);
  start(b.get());
  // These values, like t = 0.75, are exact in binary, so the events can be compared with plain
  // equality.
  b->inputs[0] = {0.25, -0.5, 1.0};
  // Three different values, so that a check reading the wrong port, or running after the body has
  // stored its results, shows up.
  b->outputs[1][0] = 11;  // what the previous step left: the range checks see it
  b->outputs[2][0] = 22;
  b->outputs[3][0] = 33;
  b->t = 0.75;
  recorder_.clear();
  outputs(b.get());

  // Both numbers are given out at run time, so they are read from the record and not written into
  // the expectations.
  const uint32_t chart = host::debugger::instances()[0].chart;
  const uint32_t instance = host::debugger::instances()[0].instance;
  struct Expected {
    std::string kind;
    std::vector<double> args;  // a prefix of the event's arguments
    std::string text;
  };
  // Chart 1 numbers its data x = 0, u = 1, y = 2, z = 3. The input u has three elements and gives
  // three checks under the one number 1, which makes six checks in all.
  std::vector<Expected> expected = {
      {"debug_chart_call", {1, 1, 0, 0, -1, 0, 0, 0.75, 1}, ""},
      {"data_range_check", {0, 11}, ""},
      {"data_range_check", {1, 0.25}, ""},
      {"data_range_check", {1, -0.5}, ""},
      {"data_range_check", {1, 1.0}, ""},
      {"data_range_check", {2, 22}, ""},
      {"data_range_check", {3, 33}, ""},
      {"debug_chart_call", {1, 1, 3, 0, -1, 0, 0, 0.75, 1}, ""},
      {"symbol_scope_push", {0, 19, 19}, ""},
  };
  const char* names[] = {"q1", "q2",  "q3",  "a2",     "a3",      "L3", "L4", "s1", "c1", "s2",
                         "c2", "s23", "c23", "nargin", "nargout", "u",  "x",  "y",  "z"};
  // Runs parallel to names[]: the false entries, 3 to 6 and 15, are a2, a3, L3, L4 and u. A change
  // to one array needs the same change in the other.
  const bool writable[] = {true, true, true, false, false, false, false, true, true, true,
                           true, true, true, true,  true,  false, true,  true, true};
  for (int k = 0; k < 19; ++k) {
    if (writable[k]) {
      expected.push_back({"symbol_scope_add", {double(k), 1}, names[k]});
    } else {
      expected.push_back({"symbol_scope_add_readonly", {double(k)}, names[k]});
    }
  }
  expected.push_back({"coverage_eml_fcn", {0, 0, 1, 0, 0}, ""});
  for (int line : {4, 5, 6, 9, 10, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22, 23, -23}) {
    expected.push_back({"debug_line_hook", {0, -1, double(line), 0.75, 0}, ""});
  }
  expected.push_back({"symbol_scope_pop", {}, ""});
  expected.push_back({"debug_chart_call", {1, 1, 999, 0, -1, 0, 0, 0.75, 1}, ""});
  expected.push_back({"check_state_inconsistency", {}, ""});

  // 9 events before the variables, 19 variables, 1 coverage event, 17 lines and 3 closing events:
  // 49. A mismatch must stop the test, as the loop indexes both lists together.
  ASSERT_EQ(recorder_.events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const host::DebugEvent& e = recorder_.events[i];
    SCOPED_TRACE("event " + std::to_string(i) + " " + e.kind);
    EXPECT_EQ(e.kind, expected[i].kind);
    // An event may carry more arguments than are listed; the extra ones are not compared.
    ASSERT_GE(e.args.size(), expected[i].args.size());
    for (std::size_t a = 0; a < expected[i].args.size(); ++a) {
      EXPECT_EQ(e.args[a], expected[i].args[a]) << "argument " << a;
    }
    EXPECT_EQ(e.text, expected[i].text);
    // For the symbol scope events, the chart, instance and machine numbers are not compared.
    if (e.kind == "debug_chart_call" || e.kind == "data_range_check" ||
        e.kind == "debug_line_hook" || e.kind == "coverage_eml_fcn" ||
        e.kind == "check_state_inconsistency") {
      EXPECT_EQ(e.chart, chart);
      EXPECT_EQ(e.instance, instance);
      EXPECT_EQ(e.machine, host::debugger::machines().back().number);
    }
  }
  terminate(b.get());
}

TEST_F(SessionTest, OneChart3StepChecksTInDataNumberOrder) {
  BlockPtr b = block(3);
  start(b.get());
  b->inputs[0] = {2.5};
  recorder_.clear();
  outputs(b.get());
  std::vector<double> checked;
  for (const host::DebugEvent& e : recorder_.of_kind("data_range_check")) {
    checked.push_back(e.args[0]);
  }
  // In data number order the names are x, y, t, z, so the input is checked between two outputs.
  EXPECT_EQ(checked, (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(recorder_.of_kind("data_range_check")[2].args[1], 2.5) << "t is data 2";
  std::vector<double> lines;
  for (const host::DebugEvent& e : recorder_.of_kind("debug_line_hook")) lines.push_back(e.args[2]);
  EXPECT_EQ(lines, (std::vector<double>{3, 4, 5, 6, -6}));
  const auto calls = recorder_.of_kind("debug_chart_call");
  ASSERT_EQ(calls.size(), 3u);
  // Argument 3 is the chart file number less one: 0 for chart 1, 1 for chart 2, 2 for chart 3.
  for (const host::DebugEvent& e : calls) EXPECT_EQ(e.args[3], 2) << "chart 3 is object 2";
  EXPECT_EQ(recorder_.of_kind("symbol_scope_push")[0].args[1], 7);
  terminate(b.get());
}

// A debugger held at a line changes a variable; the next statements use it.
struct WriteCase {
  const char* what;
  int line;
  const char* variable;
  double value;
  double x, y, z;
};

TEST_F(SessionTest, AVariableWrittenAtALineIsWhatTheNextLinesUse) {
  const WriteCase cases[] = {
      // c1 = 2 at u = 0: x = (2 + 0.4) - 0, y = 0.3 * 2; z does not use c1.
      {"c1 at line 21", 21, "c1", 2.0, 2.4, 0.6, -0.5},
      {"x at line -23", -23, "x", -7.5, -7.5, 0.3, -0.5},
      // Written before its own line, q1 is overwritten by line 4.
      {"q1 at line 4", 4, "q1", 3.0, 1.2, 0.3, -0.5},
      {"q1 at line 5", 5, "q1", kHalfPi, -0.29999999999999993, 1.2, -0.5},
  };
  BlockPtr b = block(1);
  start(b.get());
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // If the line's event never arrives, this text is still there after the step and the check for
    // an empty error fails.
    std::string error = "not called";
    // Captures c and error of this turn of the loop by reference, so the hook must be taken off
    // before they go out of scope.
    recorder_.hook = [&](const host::DebugEvent& e) {
      if (is_line(e, c.line)) {
        bool written =
            host::debugger::write_variable(c.variable, mxCreateDoubleScalar(c.value), &error);
        EXPECT_TRUE(written) << error;
        if (written) error.clear();
      }
    };
    b->inputs[0] = {0, 0, 0};
    outputs(b.get());
    recorder_.hook = nullptr;
    EXPECT_EQ(error, "");
    EXPECT_FALSE(b->has_error_status) << b->error_status;
    EXPECT_TRUE(same_double(c.x, b->outputs[1][0]));
    EXPECT_TRUE(same_double(c.y, b->outputs[2][0]));
    EXPECT_TRUE(same_double(c.z, b->outputs[3][0]));
  }
  terminate(b.get());
}

TEST_F(SessionTest, RefusedWritesLeaveTheStepAndItsValuesAlone) {
  BlockPtr b = block(1);
  start(b.get());
  // Each write breaks one rule. The 3 by 1 double fits u, so only its being read-only stands in
  // the way; the 1 by 2 double has c1's class but not its size; the string "a" has one element but
  // the wrong class.
  std::vector<std::string> errors;
  recorder_.hook = [&](const host::DebugEvent& e) {
    if (!is_line(e, 21)) return;
    std::string error;
    // A read-only input, a value of the wrong size, of the wrong class.
    EXPECT_FALSE(
        host::debugger::write_variable("u", mxCreateDoubleMatrix_730(3, 1, mxREAL), &error));
    errors.push_back(error);
    EXPECT_FALSE(
        host::debugger::write_variable("c1", mxCreateDoubleMatrix_730(1, 2, mxREAL), &error));
    errors.push_back(error);
    EXPECT_FALSE(host::debugger::write_variable("c1", mxCreateString("a"), &error));
    errors.push_back(error);
    mxArray* c1 = host::debugger::read_variable("c1");
    // Inside the lambda a failed ASSERT leaves only the lambda; the step and the rest of the test
    // go on.
    ASSERT_NE(c1, nullptr);
    // At u = 0, c1 is cos 0 = 1, so this shows that neither refused write changed its value.
    EXPECT_EQ(mxGetScalar(c1), 1.0);
    EXPECT_EQ(mxGetNumberOfElements(c1), 1u);
    // The array that read_variable returns is the caller's to destroy.
    mxDestroyArray(c1);
    mxArray* u = host::debugger::read_variable("u");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(mxGetM(u), 3u);
    EXPECT_EQ(mxGetN(u), 1u);
    mxDestroyArray(u);
  };
  b->inputs[0] = {0, 0, 0};
  outputs(b.get());
  recorder_.hook = nullptr;
  ASSERT_EQ(errors.size(), 3u);
  for (const std::string& e : errors) EXPECT_NE(e, "");
  EXPECT_FALSE(b->has_error_status) << "a refused write is not the block's error";
  EXPECT_TRUE(same_double(1.2, b->outputs[1][0]));
  terminate(b.get());
}

TEST_F(SessionTest, TwoBlocksOfChart1KeepSeparateInstances) {
  BlockPtr first = block(1, "Varnholt/Arm/FK1");
  BlockPtr second = block(1, "Varnholt/Arm/FK2");
  method(first.get(), kMethodSetWorkWidths);
  method(second.get(), kMethodSetWorkWidths);
  method(first.get(), kMethodStart);
  // Splits the event list: what comes before belongs to the first start, what follows to the
  // second start and both initialize calls. Initialize conditions sends only a state reset, so it
  // does not disturb the counts below.
  const std::size_t after_first = recorder_.events.size();
  method(second.get(), kMethodStart);
  method(first.get(), kMethodInitializeConditions);
  method(second.get(), kMethodInitializeConditions);

  ASSERT_EQ(host::debugger::instances().size(), 2u);
  const host::InstanceRecord& a = host::debugger::instances()[0];
  const host::InstanceRecord& b = host::debugger::instances()[1];
  EXPECT_EQ(a.chart, b.chart);
  EXPECT_NE(a.instance, b.instance);
  EXPECT_NE(first->user_data, second->user_data);

  // The second start registers only what is its own.
  auto count = [&](const std::string& kind, std::size_t from, std::size_t to) {
    return std::count_if(recorder_.events.begin() + from, recorder_.events.begin() + to,
                         [&](const host::DebugEvent& e) { return e.kind == kind; });
  };
  const std::size_t end = recorder_.events.size();
  for (const char* once :
       {"debug_set_chart_option", "debug_set_chart_thresholds", "debug_set_state_info",
        "debug_set_child_count", "debug_set_chart_flag", "debug_set_chart_tables"}) {
    EXPECT_EQ(count(once, 0, after_first), 1) << once;
    EXPECT_EQ(count(once, after_first, end), 0) << once;
  }
  // Four, one for each of x, u, y and z.
  EXPECT_EQ(count("debug_set_data_props", 0, after_first), 4);
  EXPECT_EQ(count("debug_set_data_props", after_first, end), 0);
  for (const char* each :
       {"coverage_init_chart", "coverage_init_script_function", "debug_set_instance_counts"}) {
    EXPECT_EQ(count(each, after_first, end), 1) << each;
  }
  // Compiled properties and value addresses are sent again for the second block, unlike the
  // properties counted above.
  EXPECT_EQ(count("debug_set_data_compiled_props", after_first, end), 4);
  EXPECT_EQ(count("debug_set_data_value_pointer", after_first, end), 4);

  first->inputs[0] = {0, 0, 0};
  second->inputs[0] = {kHalfPi, 0, 0};
  // Both steps run before either result is read, so a second step that wrote into the first
  // block's ports would be noticed.
  outputs(first.get());
  outputs(second.get());
  EXPECT_TRUE(same_double(1.2, first->outputs[1][0]));
  EXPECT_TRUE(same_double(-0.29999999999999993, second->outputs[1][0]));

  terminate(first.get());
  terminate(second.get());
}

TEST_F(SessionTest, EverySimulationRegistersTheMachineAgain) {
  for (int simulation = 0; simulation < 2; ++simulation) {
    SCOPED_TRACE(simulation);
    BlockPtr b = block(3);
    // The list keeps the machines of ended simulations, so the test compares with the count before
    // the start and looks at the last entry.
    const std::size_t machines_before = host::debugger::machines().size();
    start(b.get());
    EXPECT_EQ(host::debugger::machines().size(), machines_before + 1);
    EXPECT_EQ(host::debugger::machines().back().name, "Varnholt");
    EXPECT_EQ(host::debugger::machines().back().charts, 3);
    outputs(b.get());
    // recorder_ is not cleared between the two simulations; back() picks the call event of the
    // latest step.
    EXPECT_EQ(recorder_.of_kind("debug_chart_call").back().machine,
              host::debugger::machines().back().number);
    terminate(b.get());
    EXPECT_TRUE(host::debugger::machines().back().terminated);
  }
}

TEST_F(SessionTest, InitializeResetsTheInstanceStateOnly) {
  BlockPtr b = block(1);
  method(b.get(), kMethodSetWorkWidths);
  method(b.get(), kMethodStart);
  recorder_.clear();
  b->t = 4.5;
  method(b.get(), kMethodInitializeConditions);
  // Exactly one event: initialize conditions registers no chart, data or instance a second time.
  ASSERT_EQ(recorder_.events.size(), 1u);
  EXPECT_EQ(recorder_.events[0].kind, "debug_reset_instance_state");
  outputs(b.get());
  EXPECT_EQ(recorder_.of_kind("debug_chart_call")[0].args[4], -1) << "the call event";
  terminate(b.get());
}

TEST_F(SessionTest, Chart2ChecksAllNineElementsBeforeItsBodyRuns) {
  BlockPtr b = block(2);
  start(b.get());
  b->inputs[0] = {1, 2, 3, 4, 5, 6};
  // Set before the step, so that finding 7, 8 and 9 in the checks proves they ran before the body
  // stored new results.
  b->outputs[1] = {7, 8, 9};
  recorder_.clear();
  outputs(b.get());
  std::vector<std::pair<double, double>> checks;
  for (const host::DebugEvent& e : recorder_.of_kind("data_range_check")) {
    checks.emplace_back(e.args[0], e.args[1]);
  }
  const std::vector<std::pair<double, double>> expected = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5},
                                                           {0, 6}, {1, 7}, {1, 8}, {1, 9}};
  EXPECT_EQ(checks, expected);
  EXPECT_EQ(recorder_.events[0].args[3], 1) << "chart 2 is object 1";
  terminate(b.get());
}

TEST_F(SessionTest, WhileTheRootForbidsItNothingIsRegistered) {
  BlockPtr b = block(1);
  // Must be set before start(), since that is where the registration would take place.
  b->root_status_flags = 1u << 15;
  start(b.get());
  EXPECT_TRUE(recorder_.of_kind("debug_register_chart").empty());
  // One reset comes from start and one from initialize conditions.
  EXPECT_EQ(recorder_.of_kind("debug_reset_instance_state").size(), 2u)
      << "start and initialize only clear the instance's state record";
  b->inputs[0] = {0, 0, 0};
  outputs(b.get());
  // The step still computes its outputs without any registration.
  EXPECT_EQ(b->outputs[1][0], 1.2);
  EXPECT_EQ(recorder_.of_kind("debug_chart_call")[0].chart, 0u) << "numbers stay 0";
  terminate(b.get());
}

TEST_F(SessionTest, Chart2RefusesToComputeOrComputesFiniteRates) {
  BlockPtr b = block(2);
  start(b.get());
  b->inputs[0] = {0, 0, 0, 1, 0, 0};
  outputs(b.get());
  // Either outcome passes, an error with a text or finite rates; what fails is an infinite or NaN
  // rate without an error, or an error without a text.
  if (b->has_error_status) {
    EXPECT_NE(b->error_status, "");
  } else {
    for (double v : b->outputs[1]) EXPECT_TRUE(std::isfinite(v));
  }
  terminate(b.get());
}

}  // namespace
}  // namespace e2e
