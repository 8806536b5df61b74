// What a block's start tells the debugger and the coverage tool, call by call:
// the machine's registration on the first start of a simulation, then each
// chart's description, coverage objects, compiled data properties and value
// addresses, with every argument; and what a further instance repeats.
#include <algorithm>

#include "tests/e2e/model_fixture.h"

namespace e2e {
namespace {

// One expected event: its kind, its numeric arguments (exactly) and its text.
struct Call {
  std::string kind;
  std::vector<double> args;
  std::string text;
};

// One data item of a chart as the debugger is told about it.
struct Item {
  const char* name;
  int scope;  // 1 input, 2 output
  std::vector<int> dims;
};

struct ChartCase {
  int chart;
  std::vector<Item> items;  // by data number
  int script_end;
};

const ChartCase kCharts[] = {
    {1, {{"x", 2, {}}, {"u", 1, {3}}, {"y", 2, {}}, {"z", 2, {}}}, 369},
    {2, {{"u", 1, {6}}, {"y", 2, {3}}}, 769},
    {3, {{"x", 2, {}}, {"y", 2, {}}, {"t", 1, {}}, {"z", 2, {}}}, 79},
};

// The registration of one instance; the once-per-chart description only for
// the chart's first instance.
std::vector<Call> instance_registration(const ChartCase& c, const std::string& path, bool first) {
  const double count = static_cast<double>(c.items.size());
  std::vector<Call> calls = {
      {"debug_register_chart", {double(c.chart), 1, 1, count, 0, 0, 0, 0, 0}, path}};
  if (first) {
    calls.push_back({"debug_set_chart_option", {1}, ""});
    calls.push_back({"debug_set_chart_thresholds", {0, 0, 0}, ""});
    for (std::size_t d = 0; d < c.items.size(); ++d) {
      const bool input = c.items[d].scope == 1;
      calls.push_back({"debug_set_data_props",
                       {double(d), double(c.items[d].scope), input ? 1.0 : 0.0, input ? 0.0 : 1.0},
                       c.items[d].name});
    }
    calls.push_back({"debug_set_state_info", {0, 0, 2}, ""});
    calls.push_back({"debug_set_child_count", {0}, ""});
    calls.push_back({"debug_set_chart_flag", {0}, ""});
  }
  calls.push_back({"coverage_init_chart", {0, 0, 0, 0}, ""});
  calls.push_back({"coverage_init_state", std::vector<double>(8, 0.0), ""});
  calls.push_back({"coverage_init_transition", std::vector<double>(6, 0.0), ""});
  calls.push_back({"coverage_init_script", {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, ""});
  calls.push_back(
      {"coverage_init_script_function", {0, 0, 0, -1, double(c.script_end)}, "eML_blk_kernel"});
  calls.push_back({"debug_set_instance_counts", {0, 0, 0, 1, 0}, ""});
  if (first) {
    calls.push_back({"debug_set_chart_tables", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, ""});
  }
  for (std::size_t d = 0; d < c.items.size(); ++d) {
    const Item& item = c.items[d];
    // data, type 0, dimension count, the dimensions, fixed point 0, signed 0,
    // 0, bias 0, slope 1, exponent 0, complex 0, read and write marshaller present.
    std::vector<double> args = {double(d), 0, double(item.dims.size())};
    for (int dim : item.dims) args.push_back(dim);
    for (double v : {0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, item.scope == 1 ? 0.0 : 1.0}) {
      args.push_back(v);
    }
    calls.push_back({"debug_set_data_compiled_props", args, ""});
  }
  for (std::size_t d = 0; d < c.items.size(); ++d) {
    calls.push_back({"debug_set_data_value_pointer", {double(d), 0}, ""});
  }
  return calls;
}

void expect_calls(const std::vector<host::DebugEvent>& events, const std::vector<Call>& expected) {
  ASSERT_EQ(events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i) + " " + expected[i].kind);
    EXPECT_EQ(events[i].kind, expected[i].kind);
    EXPECT_EQ(events[i].args, expected[i].args);
    EXPECT_EQ(events[i].text, expected[i].text);
  }
}

class RegistrationTest : public ModelTest {};

TEST_F(RegistrationTest, TheFirstStartRegistersTheMachineThenItsChart) {
  for (const ChartCase& c : kCharts) {
    SCOPED_TRACE("chart " + std::to_string(c.chart));
    BlockPtr b = block(c.chart);
    method(b.get(), kMethodSetWorkWidths);
    recorder_.clear();
    method(b.get(), kMethodStart);

    std::vector<Call> expected = {
        {"debug_register_machine", {0, 3, 0, 0, 0}, "Varnholt"},
        {"debug_set_machine_event_bounds", {0, 0}, ""},
        {"debug_set_machine_data_offset", {0}, ""},
    };
    for (const Call& call : instance_registration(c, b->path, true)) expected.push_back(call);
    expect_calls(recorder_.events, expected);
    ASSERT_FALSE(host::debugger::machines().empty());
    const host::MachineRecord& machine = host::debugger::machines().back();
    EXPECT_EQ(machine.target, "sfun");
    // Every call after the machine's own is made for the new chart and instance.
    const host::DebugEvent& registered = recorder_.events[3];
    for (std::size_t i = 3; i < recorder_.events.size(); ++i) {
      EXPECT_EQ(recorder_.events[i].machine, machine.number) << i;
      EXPECT_EQ(recorder_.events[i].chart, registered.chart) << i;
    }
    terminate(b.get());
  }
}

TEST_F(RegistrationTest, AFurtherInstanceRegistersOnlyWhatIsItsOwn) {
  const ChartCase& c = kCharts[1];
  BlockPtr first = block(c.chart, "Varnholt/Rates/A");
  BlockPtr second = block(c.chart, "Varnholt/Rates/B");
  for (SimBlock* b : {first.get(), second.get()}) method(b, kMethodSetWorkWidths);
  method(first.get(), kMethodStart);
  recorder_.clear();
  method(second.get(), kMethodStart);
  expect_calls(recorder_.events, instance_registration(c, "Varnholt/Rates/B", false));
  ASSERT_FALSE(recorder_.events.empty());
  const uint32_t instance = recorder_.events[0].instance;
  EXPECT_EQ(instance, 2u);
  for (const host::DebugEvent& e : recorder_.events) {
    if (e.kind.rfind("coverage_", 0) == 0 || e.kind == "debug_set_instance_counts" ||
        e.kind == "debug_set_data_compiled_props" || e.kind == "debug_set_data_value_pointer") {
      EXPECT_EQ(e.instance, instance) << e.kind;
    }
  }
  for (SimBlock* b : {first.get(), second.get()}) terminate(b);
}

// While code is generated nothing is registered, and the instance keeps the
// numbers it was created with: both blocks step with chart and instance 0.
TEST_F(RegistrationTest, InCodeGenerationTwoInstancesKeepTheirNumbersAtZero) {
  BlockPtr first = block(1);
  BlockPtr second = block(1, "Varnholt/Chart1b");
  for (SimBlock* b : {first.get(), second.get()}) {
    b->sim_mode = 2;
    b->codegen_kind = 3;
    start(b);
  }
  recorder_.clear();
  for (SimBlock* b : {first.get(), second.get()}) outputs(b);
  const auto calls = recorder_.of_kind("debug_chart_call");
  ASSERT_EQ(calls.size(), 6u);
  for (const host::DebugEvent& e : calls) {
    EXPECT_EQ(e.chart, 0u);
    EXPECT_EQ(e.instance, 0u);
  }
  EXPECT_TRUE(host::debugger::instances().empty());
  for (SimBlock* b : {first.get(), second.get()}) terminate(b);
}

// Host method 108 and external-mode execution reach slots no chart fills:
// after start they do nothing at all.
TEST_F(RegistrationTest, CallbacksOfEmptySlotsDoNothing) {
  BlockPtr b = block(3);
  start(b.get());
  const std::vector<double> outputs_before = b->outputs[1];
  for (int code : {kMethodHost108, kMethodExtModeExec}) {
    SCOPED_TRACE(code);
    recorder_.clear();
    method(b.get(), code);
    EXPECT_FALSE(b->has_error_status) << b->error_status;
    EXPECT_TRUE(recorder_.events.empty());
  }
  EXPECT_EQ(b->outputs[1], outputs_before);
  terminate(b.get());
}

}  // namespace
}  // namespace e2e
