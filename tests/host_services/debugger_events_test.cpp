// The debugger's registry and step hooks: numbering of machines, charts and
// instances, what each registration records, the events forwarded to an
// observer (order and arguments), line counts, and the command handler.
#include <cstdint>
#include <map>

#include "tests/host_services/services_test_support.h"
#include "tests/support/allocation_count.h"

namespace {

using host::DebugEvent;

// Copies each event it is given, in order of arrival, so a test can compare the whole sequence
// after the calls have returned.
struct Recorder : host::DebugObserver {
  std::vector<DebugEvent> events;
  void on_event(const DebugEvent& e) override { events.push_back(e); }
  std::vector<std::string> kinds() const {
    std::vector<std::string> k;
    for (const DebugEvent& e : events) k.push_back(e.kind);
    return k;
  }
};

// The read marshaller makes a new array for its caller to own. Its write counterpart below takes
// over the array it is given and so destroys it after reading the scalar.
mxArray* read_scalar(ChartInstance*, const double* value) { return mxCreateDoubleScalar(*value); }
void write_scalar(ChartInstance*, mxArray* a, const char*, double* value) {
  *value = mxGetScalar(a);
  mxDestroyArray(a);
}

// Scope variables are added by their index in this table: 0 is "q1" and 1 is "u".
const char* const kNames[] = {"q1", "u", "nargin"};

// Gives the tests a short way to register a block and to run one step of it, so that they differ
// only in the numbers and observers they use.
class DebuggerEventsTest : public ServicesTest {
 protected:
  // A machine with one instance of chart file number `file`.
  uint32_t register_instance(uint32_t machine, int file, uint32_t* chart, uint32_t* instance,
                             int* known = nullptr) {
    // The return value tells whether the chart file was already known to the machine: 0 the first
    // time, 1 after that. The chart and instance numbers come back through the two pointers.
    int k = sfrt_debug_register_chart(machine, file, 1, 1, 4, 0, 0, 0, 0, 0, chart, instance,
                                      "Varnholt/Chart", nullptr);
    if (known != nullptr) *known = k;
    return *instance;
  }

  // One step of a block body as the charts make it.
  void step(uint32_t m, uint32_t c, uint32_t i, double* q1, double* u) {
    // Makes ten hook calls, which an observer sees as ten events. The line hook runs once with 4
    // and once with -4, and these are counted as two separate lines. The push and the pop must
    // stay paired, or the scope would remain open for the next step.
    uint32_t scratch[3];
    sfrt_debug_chart_call(m, c, i, 1, 1, 0, 0, -1, 0, 0, 0.5, 1);
    sfrt_data_range_check(m, c, i, 1, u[0]);
    // The 3 is the length of kNames and the 2 is the number of variables added before the pop.
    sfrt_symbol_scope_push(0, 3, 2, kNames, scratch);
    sfrt_symbol_scope_add(q1, 0, read_scalar, write_scalar);
    sfrt_symbol_scope_add_readonly(u, 1, read_scalar);
    sfrt_coverage_eml_fcn(m, c, i, 0, 0, 1, 0, 0);
    sfrt_debug_line_hook(m, c, i, 0, -1, 4, 0.5, 0);
    sfrt_debug_line_hook(m, c, i, 0, -1, -4, 0.5, 0);
    sfrt_symbol_scope_pop();
    sfrt_check_state_inconsistency(m, c, i);
  }
};

TEST_F(DebuggerEventsTest, StepHooksForwardTheirArgumentsInOrder) {
  const uint32_t m = sfrt_debug_register_machine("Varnholt", "sfun", 0, 3, 0, 0, 0);
  uint32_t c = 0, i = 0;
  register_instance(m, 1, &c, &i);
  Recorder recorder;
  // The observer is set only after the machine and chart are registered, so the recording starts
  // with the step's own first event.
  host::debugger::set_observer(&recorder);
  double q1 = 0.25, u[3] = {0.75, 0, 0};
  step(m, c, i, &q1, u);

  struct Expected {
    const char* kind;
    uint32_t machine, chart, instance;
    std::vector<double> args;
    const char* text;
  };
  // The scope hooks are not given a machine, chart or instance, so their events carry zeros there.
  // The text of an add is the name looked up by index, and the 0.75 of the range check is u[0].
  const Expected expected[] = {
      {"debug_chart_call", m, c, i, {1, 1, 0, 0, -1, 0, 0, 0.5, 1}, ""},
      {"data_range_check", m, c, i, {1, 0.75}, ""},
      {"symbol_scope_push", 0, 0, 0, {0, 3, 2}, ""},
      {"symbol_scope_add", 0, 0, 0, {0, 1}, "q1"},
      {"symbol_scope_add_readonly", 0, 0, 0, {1}, "u"},
      {"coverage_eml_fcn", m, c, i, {0, 0, 1, 0, 0}, ""},
      {"debug_line_hook", m, c, i, {0, -1, 4, 0.5, 0}, ""},
      {"debug_line_hook", m, c, i, {0, -1, -4, 0.5, 0}, ""},
      {"symbol_scope_pop", 0, 0, 0, {}, ""},
      {"check_state_inconsistency", m, c, i, {}, ""},
  };
  // This has to stop the test on a mismatch, because the loop below indexes the recorded events by
  // the expected count.
  ASSERT_EQ(recorder.events.size(), std::size(expected));
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    SCOPED_TRACE(expected[k].kind);
    const DebugEvent& e = recorder.events[k];
    EXPECT_EQ(e.kind, expected[k].kind);
    EXPECT_EQ(e.machine, expected[k].machine);
    EXPECT_EQ(e.chart, expected[k].chart);
    EXPECT_EQ(e.instance, expected[k].instance);
    EXPECT_EQ(e.args, expected[k].args);
    EXPECT_EQ(e.text, expected[k].text);
  }
  // The check passes its value through, so it can be used inside an expression.
  EXPECT_EQ(sfrt_data_range_check(m, c, i, 0, -3.5), -3.5);
}

TEST_F(DebuggerEventsTest, RegistrationOperationsAreForwardedWithTheirNames) {
  Recorder recorder;
  host::debugger::set_observer(&recorder);
  const uint32_t m = sfrt_debug_register_machine("Varnholt", "sfun", 0, 3, 0, 0, 0);
  sfrt_debug_set_machine_event_bounds(m, 0, 0);
  sfrt_debug_set_machine_data_offset(m, 0);
  uint32_t c = 0, i = 0;
  sfrt_debug_register_chart(m, 2, 1, 1, 2, 0, 0, 0, 0, 0, &c, &i, "Varnholt/Rate", nullptr);
  sfrt_debug_set_data_props(m, c, 1, 2, 0, 1, "y");
  const int dims[] = {3};
  sfrt_debug_set_data_compiled_props(m, c, i, 1, 0, 1, dims, 0, 0, 0, 0.0, 1.0, 0, 0, read_scalar,
                                     nullptr);
  sfrt_coverage_init_script_function(m, c, i, 0, 0, "eML_blk_kernel", 0, -1, 769);
  sfrt_debug_terminate_machine(m);

  ASSERT_EQ(recorder.events.size(), 8u);
  const DebugEvent& machine = recorder.events[0];
  EXPECT_EQ(machine.kind, "debug_register_machine");
  EXPECT_EQ(machine.machine, m);
  EXPECT_EQ(machine.args, (std::vector<double>{0, 3, 0, 0, 0}));
  EXPECT_EQ(machine.text, "Varnholt");
  EXPECT_EQ(recorder.events[1].args, (std::vector<double>{0, 0}));
  const DebugEvent& chart = recorder.events[3];
  EXPECT_EQ(chart.kind, "debug_register_chart");
  EXPECT_EQ(chart.chart, c);
  EXPECT_EQ(chart.instance, i);
  EXPECT_EQ(chart.args, (std::vector<double>{2, 1, 1, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(chart.text, "Varnholt/Rate");
  EXPECT_EQ(recorder.events[4].args, (std::vector<double>{1, 2, 0, 1}));
  EXPECT_EQ(recorder.events[4].text, "y");
  // The dimension list stands where its address was passed; then the two
  // marshallers as present (1) or absent (0).
  EXPECT_EQ(recorder.events[5].args,
            (std::vector<double>{1, 0, 1, 3, 0, 0, 0, 0.0, 1.0, 0, 0, 1, 0}));
  EXPECT_EQ(recorder.events[6].kind, "coverage_init_script_function");
  EXPECT_EQ(recorder.events[6].args, (std::vector<double>{0, 0, 0, -1, 769}));
  EXPECT_EQ(recorder.events[6].text, "eML_blk_kernel");
  EXPECT_EQ(recorder.events[7].kind, "debug_terminate_machine");
}

TEST_F(DebuggerEventsTest, ChartsAreNumberedOnFirstRegistrationAndInstancesPerChart) {
  const uint32_t m = sfrt_debug_register_machine("Varnholt", "sfun", 0, 3, 0, 0, 0);
  EXPECT_EQ(sfrt_debug_register_machine("Other", "sfun", 0, 1, 0, 0, 0), m + 1);

  struct Case {
    int file;
    int known;  // what the registration gives
    uint32_t chart, instance;
  };
  const Case cases[] = {
      {1, 0, 1, 1},  // first chart of the machine
      {1, 1, 1, 2},  // a second block of the same chart: a new instance
      {3, 0, 2, 1},  // another chart
      {1, 1, 1, 3}, {3, 1, 2, 2},
  };
  for (const Case& k : cases) {
    uint32_t chart = 99, instance = 99;
    int known = -1;
    register_instance(m, k.file, &chart, &instance, &known);
    EXPECT_EQ(known, k.known) << "file " << k.file;
    EXPECT_EQ(chart, k.chart) << "file " << k.file;
    EXPECT_EQ(instance, k.instance) << "file " << k.file;
  }
  EXPECT_EQ(host::debugger::charts().size(), 2u);
  EXPECT_EQ(host::debugger::instances().size(), 5u);
  ASSERT_NE(host::debugger::find_instance(2, 2), nullptr);
  EXPECT_EQ(host::debugger::find_instance(2, 2)->chart_file_number, 3);
  EXPECT_EQ(host::debugger::find_instance(2, 3), nullptr);

  // Another machine alive at the same time numbers its charts apart.
  uint32_t chart = 0, instance = 0;
  register_instance(m + 1, 1, &chart, &instance);
  EXPECT_EQ(chart, 3u);
  EXPECT_EQ(instance, 1u);

  // Terminating forgets the machine's charts and instances; the next
  // simulation's machine gets a new number and its charts start again at 1.
  sfrt_debug_terminate_machine(m);
  sfrt_debug_terminate_machine(m + 1);
  EXPECT_TRUE(host::debugger::charts().empty());
  EXPECT_TRUE(host::debugger::instances().empty());
  ASSERT_EQ(host::debugger::machines().size(), 2u);
  EXPECT_TRUE(host::debugger::machines()[0].terminated);
  const uint32_t next = sfrt_debug_register_machine("Varnholt", "sfun", 0, 3, 0, 0, 0);
  EXPECT_EQ(next, m + 2);
  register_instance(next, 3, &chart, &instance);
  EXPECT_EQ(chart, 1u);
  EXPECT_EQ(instance, 1u);
}

TEST_F(DebuggerEventsTest, DataRegistrationsAreRecordedPerChartAndInstance) {
  const uint32_t m = sfrt_debug_register_machine("Varnholt", "sfun", 0, 3, 0, 0, 0);
  auto block = host::make_block({});
  uint32_t c = 0, i = 0;
  ASSERT_EQ(
      sfrt_debug_register_chart(m, 1, 1, 1, 4, 0, 0, 0, 0, 0, &c, &i, "Varnholt/Arm", block.get()),
      0);
  sfrt_debug_set_data_props(m, c, 1, 1, 1, 0, "u");
  sfrt_debug_set_data_props(m, c, 0, 2, 0, 1, "x");
  const int dims[] = {3};
  double u[3] = {}, x = 0;
  sfrt_debug_set_data_compiled_props(m, c, i, 1, 0, 1, dims, 0, 0, 0, 0.0, 1.0, 0, 0, read_scalar,
                                     nullptr);
  sfrt_debug_set_data_compiled_props(m, c, i, 0, 0, 0, nullptr, 0, 0, 0, 0.0, 1.0, 0, 0,
                                     read_scalar, write_scalar);
  sfrt_debug_set_data_value_pointer(m, c, i, 1, u, 0);
  sfrt_debug_set_data_value_pointer(m, c, i, 0, &x, 0);
  sfrt_coverage_init_script_function(m, c, i, 0, 0, "eML_blk_kernel", 0, -1, 369);
  EXPECT_FALSE(host::debugger::charts().at(c).described);
  sfrt_debug_set_chart_tables(m, c, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0);

  const host::ChartRecord& chart = host::debugger::charts().at(c);
  EXPECT_TRUE(chart.described);
  EXPECT_EQ(chart.data_count, 4);
  EXPECT_EQ(chart.data.at(1).name, "u");
  EXPECT_EQ(chart.data.at(1).scope, 1);

  const host::InstanceRecord* record = host::debugger::find_instance(c, i);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->block, block.get());
  EXPECT_EQ(record->path, "Varnholt/Arm");
  EXPECT_EQ(record->script_function, "eML_blk_kernel");
  EXPECT_EQ(record->script_end_position, 369);
  const host::DataRecord& du = record->data.at(1);
  EXPECT_EQ(du.name, "u");  // the chart's props carried into the instance's record
  EXPECT_EQ(du.input, 1);
  EXPECT_EQ(du.dims, std::vector<int>{3});
  EXPECT_EQ(du.write, nullptr);
  EXPECT_EQ(du.value, u);
  const host::DataRecord& dx = record->data.at(0);
  EXPECT_EQ(dx.name, "x");
  EXPECT_TRUE(dx.dims.empty());
  EXPECT_EQ(dx.write, write_scalar);
  EXPECT_EQ(dx.value, &x);
}

TEST_F(DebuggerEventsTest, LineHooksCountPerChartFileNumberAndLine) {
  const uint32_t m = sfrt_debug_register_machine("Varnholt", "sfun", 0, 3, 0, 0, 0);
  uint32_t c1 = 0, i1 = 0, c1b = 0, i1b = 0, c3 = 0, i3 = 0;
  register_instance(m, 1, &c1, &i1);
  register_instance(m, 1, &c1b, &i1b);
  register_instance(m, 3, &c3, &i3);
  double q1 = 0, u[3] = {};
  step(m, c1, i1, &q1, u);
  step(m, c1b, i1b, &q1, u);  // a second block of chart 1 adds to its counts
  step(m, c3, i3, &q1, u);
  sfrt_debug_line_hook(m, c3, i3, 0, -1, 6, 0.0, 0);
  sfrt_debug_line_hook(m, 77, 1, 0, -1, 6, 0.0, 0);  // no such instance: not counted

  const auto& counts = host::debugger::line_counts();
  // The outer key is the chart file number, so blocks of one file share an entry. The hook for the
  // unregistered chart 77 must not have made an entry of its own.
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts.at(1), (std::map<int, long>{{-4, 2}, {4, 2}}));
  EXPECT_EQ(counts.at(3), (std::map<int, long>{{-4, 1}, {4, 1}, {6, 1}}));

  // The command handler gives the same counts.
  mxArray* args[] = {text("sf_debug_api"), text("line_count"), number(1), number(-4)};
  mxArray* result = nullptr;
  // The arguments after the command are the chart file number and the line. A return of 1 means
  // that the handler took the command, and the answer is an array the caller destroys.
  EXPECT_EQ(sfrt_debug_api_command(1, &result, 4, const_cast<const mxArray**>(args)), 1u);
  EXPECT_EQ(mxGetScalar(result), 2.0);
  mxDestroyArray(result);
  for (mxArray* a : args) mxDestroyArray(a);
}

// Lines of a script are small numbers, but any line the hook is given counts:
// zero, both ends of the int range and the numbers around the counter's
// in-place range alike.
TEST_F(DebuggerEventsTest, LineHooksCountLinesOfAnySize) {
  const uint32_t m = sfrt_debug_register_machine("Varnholt", "sfun", 0, 3, 0, 0, 0);
  uint32_t c = 0, i = 0;
  register_instance(m, 2, &c, &i);
  const int lines[] = {0, 255, 256, -255, -256, 100000, INT32_MAX, INT32_MIN};
  std::map<int, long> expected;
  for (int line : lines) {
    const int times = line == 256 ? 2 : 1;
    for (int k = 0; k < times; ++k) sfrt_debug_line_hook(m, c, i, 0, -1, line, 0.0, 0);
    expected[line] = times;
  }
  EXPECT_EQ(host::debugger::line_counts().at(2), expected);
  for (int line : {256, INT32_MIN, 257}) {
    SCOPED_TRACE(line);
    mxArray* args[] = {text("sf_debug_api"), text("line_count"), number(2), number(line)};
    mxArray* result = nullptr;
    EXPECT_EQ(sfrt_debug_api_command(1, &result, 4, const_cast<const mxArray**>(args)), 1u);
    EXPECT_EQ(mxGetScalar(result), line == 257 ? 0.0 : double(expected[line]));
    mxDestroyArray(result);
    for (mxArray* a : args) mxDestroyArray(a);
  }
  // Clearing must drop the counts of large lines along with those kept in place.
  host::debugger::clear();
  EXPECT_TRUE(host::debugger::line_counts().empty());
}

// Blocks stepped in turn, more of them than the hooks remember, each count
// under their own chart file; so do the instances of a machine registered
// after the first one ended.
TEST_F(DebuggerEventsTest, LineHooksOfBlocksSteppedInTurnCountUnderTheirOwnFiles) {
  const uint32_t m = sfrt_debug_register_machine("Varnholt", "sfun", 0, 3, 0, 0, 0);
  struct Block {
    int file;
    uint32_t chart = 0, instance = 0;
  };
  std::vector<Block> blocks;
  // With 11 blocks, k % 3 gives file 1 to blocks 0, 3, 6 and 9, file 2 to 1, 4, 7 and 10, and file
  // 3 to 2, 5 and 8.
  for (int k = 0; k < 11; ++k) blocks.push_back({1 + k % 3});
  for (Block& b : blocks) register_instance(m, b.file, &b.chart, &b.instance);
  // Each round visits every block once, so ten other blocks come between two hooks of the same
  // one. After three rounds a file's count is 3 times its number of blocks.
  for (int round = 0; round < 3; ++round) {
    for (const Block& b : blocks) sfrt_debug_line_hook(m, b.chart, b.instance, 0, -1, 4, 0.0, 0);
  }
  EXPECT_EQ(host::debugger::line_counts().at(1).at(4), 4 * 3);  // files 1, 2, 3: 4, 4, 3 blocks
  EXPECT_EQ(host::debugger::line_counts().at(2).at(4), 4 * 3);
  EXPECT_EQ(host::debugger::line_counts().at(3).at(4), 3 * 3);

  // The first block (chart 1, instance 1, file 1) counted last when its
  // machine ends.
  sfrt_debug_line_hook(m, blocks[0].chart, blocks[0].instance, 0, -1, 5, 0.0, 0);
  sfrt_debug_terminate_machine(m);
  const uint32_t m2 = sfrt_debug_register_machine("Varnholt", "sfun", 0, 3, 0, 0, 0);
  uint32_t c = 0, i = 0;
  register_instance(m2, 3, &c, &i);  // takes the numbers of that first block
  // The check below only means something if the numbers really are reused: the same chart and
  // instance now stand for file 3 where they stood for file 1.
  ASSERT_EQ(c, blocks[0].chart);
  ASSERT_EQ(i, blocks[0].instance);
  sfrt_debug_line_hook(m2, c, i, 0, -1, 5, 0.0, 0);
  // A file number remembered from the ended machine would give 2 for file 1 and no entry for file
  // 3.
  EXPECT_EQ(host::debugger::line_counts().at(1).at(5), 1);
  EXPECT_EQ(host::debugger::line_counts().at(3).at(5), 1);
}

TEST_F(DebuggerEventsTest, ScopeIsTheInnermostAndStepStateFollowsTheHooks) {
  const uint32_t m = sfrt_debug_register_machine("Varnholt", "sfun", 0, 3, 0, 0, 0);
  uint32_t c = 0, i = 0;
  register_instance(m, 2, &c, &i);
  EXPECT_TRUE(host::debugger::scope().empty());
  const char* const outer_names[] = {"a", "b"};
  const char* const inner_names[] = {"z"};
  double a = 1, b = 2, z = 3;
  uint32_t scratch[2];
  sfrt_symbol_scope_push(0, 2, 2, outer_names, scratch);
  sfrt_symbol_scope_add(&a, 0, read_scalar, write_scalar);
  sfrt_symbol_scope_add_readonly(&b, 1, read_scalar);
  sfrt_symbol_scope_push(0, 1, 1, inner_names, scratch);
  sfrt_symbol_scope_add(&z, 0, read_scalar, write_scalar);
  sfrt_symbol_scope_add(&z, 5, read_scalar, write_scalar);  // index outside the name table
  ASSERT_EQ(host::debugger::scope().size(), 2u);
  EXPECT_EQ(host::debugger::scope()[0].name, "z");
  EXPECT_EQ(host::debugger::scope()[1].name, "");
  sfrt_symbol_scope_pop();
  ASSERT_EQ(host::debugger::scope().size(), 2u);
  EXPECT_EQ(host::debugger::scope()[0].name, "a");
  EXPECT_EQ(host::debugger::scope()[0].address, &a);
  EXPECT_EQ(host::debugger::scope()[1].write, nullptr);
  sfrt_symbol_scope_pop();
  EXPECT_TRUE(host::debugger::scope().empty());
  sfrt_symbol_scope_pop();                             // one pop too many changes nothing
  sfrt_symbol_scope_add(&a, 0, read_scalar, nullptr);  // outside any scope: dropped
  EXPECT_TRUE(host::debugger::scope().empty());

  sfrt_debug_line_hook(m, c, i, 0, -1, 4, 0.0, 0);
  EXPECT_EQ(host::debugger::scope_chart(), c);
  EXPECT_EQ(host::debugger::scope_instance(), i);
  sfrt_debug_chart_call(m, 7, 9, 1, 1, 3, 1, -1, 0, 0, 0.0, 1);
  EXPECT_EQ(host::debugger::scope_chart(), 7u);
  EXPECT_EQ(host::debugger::scope_instance(), 9u);
}

// A body's variable table registered in one call is what its rows added one
// by one would be: the same events for an observer, the same scope without
// one, in order among the adds made before and after it, gone with its pop.
TEST_F(DebuggerEventsTest, AVariableTableRegistersAsItsRowsAddedOneByOne) {
  const char* const names[] = {"q1", "u", "J", "extra"};
  double q1 = 1, u[6] = {}, J[9] = {}, extra = 4, before = 5;
  // Row k of the table belongs to address k here, so the two arrays must keep the same order and
  // length.
  double* const addresses[] = {&q1, u, J};
  // The read-only row carries a write marshaller, which the runtime ignores.
  const SfrtScopeVariable rows[] = {{0, 1, read_scalar, write_scalar},
                                    {1, 0, read_scalar, write_scalar},
                                    {2, 1, read_scalar, nullptr}};
  uint32_t scratch[5];
  // Leaves its scope open on return, so that the loop can copy the variables before it pops them.
  auto by_table = [&] {
    sfrt_symbol_scope_push(0, 4, 5, names, scratch);
    sfrt_symbol_scope_add(&before, 3, read_scalar, write_scalar);
    // In a row the first number is the name index and the second is 1 for a writable variable or 0
    // for a read-only one.
    sfrt_symbol_scope_add_table(addresses, rows, 3);
    sfrt_symbol_scope_add_table(addresses, rows, 0);  // an empty table adds nothing
    sfrt_symbol_scope_add_readonly(&extra, 3, read_scalar);
  };
  // The counterpart without a table: row 1 becomes a read-only add, and row 2 a normal add with no
  // write marshaller.
  auto one_by_one = [&] {
    sfrt_symbol_scope_push(0, 4, 5, names, scratch);
    sfrt_symbol_scope_add(&before, 3, read_scalar, write_scalar);
    sfrt_symbol_scope_add(&q1, 0, read_scalar, write_scalar);
    sfrt_symbol_scope_add_readonly(u, 1, read_scalar);
    sfrt_symbol_scope_add(J, 2, read_scalar, nullptr);
    sfrt_symbol_scope_add_readonly(&extra, 3, read_scalar);
  };

  // Both passes are needed: with an observer the events must agree, and without one the resulting
  // scope must still be the same.
  for (bool observed : {true, false}) {
    SCOPED_TRACE(observed ? "observed" : "not observed");
    Recorder table_events, row_events;
    std::vector<host::ScopeVariable> table_scope, row_scope;
    host::debugger::set_observer(observed ? &table_events : nullptr);
    by_table();
    // Copied before the pop, which empties the scope.
    table_scope = host::debugger::scope();
    sfrt_symbol_scope_pop();
    EXPECT_TRUE(host::debugger::scope().empty());
    // Changing the observer between the two runs keeps their events in separate recorders for the
    // comparison.
    host::debugger::set_observer(observed ? &row_events : nullptr);
    one_by_one();
    row_scope = host::debugger::scope();
    sfrt_symbol_scope_pop();
    // The recorders end with this pass of the loop, so the debugger must stop pointing at them
    // first.
    host::debugger::set_observer(nullptr);

    ASSERT_EQ(table_scope.size(), 5u);
    ASSERT_EQ(row_scope.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(table_scope[k].name, row_scope[k].name) << k;
      EXPECT_EQ(table_scope[k].index, row_scope[k].index) << k;
      EXPECT_EQ(table_scope[k].address, row_scope[k].address) << k;
      EXPECT_EQ(table_scope[k].read, row_scope[k].read) << k;
      EXPECT_EQ(table_scope[k].write, row_scope[k].write) << k;
    }
    // The variable added before the table is at index 0, so the table's rows are at 1 to 3 and the
    // one added afterwards is at 4.
    EXPECT_EQ(table_scope[1].name, "q1");
    EXPECT_EQ(table_scope[2].write, nullptr);  // read-only
    ASSERT_EQ(table_events.events.size(), row_events.events.size());
    EXPECT_EQ(table_events.events.size(), observed ? 7u : 0u);  // push, five adds, pop
    for (size_t k = 0; k < table_events.events.size(); ++k) {
      EXPECT_EQ(table_events.events[k].kind, row_events.events[k].kind) << k;
      EXPECT_EQ(table_events.events[k].args, row_events.events[k].args) << k;
      EXPECT_EQ(table_events.events[k].text, row_events.events[k].text) << k;
    }
  }
}

TEST_F(DebuggerEventsTest, AStepAllocatesNothingWithoutAnObserver) {
  const uint32_t m = sfrt_debug_register_machine("Varnholt", "sfun", 0, 3, 0, 0, 0);
  uint32_t c = 0, i = 0;
  register_instance(m, 1, &c, &i);
  double q1 = 0, u[3] = {};
  step(m, c, i, &q1, u);  // the first step makes its scope frame and counters
  // Taken after the warm-up step, so that only the steps of a running simulation are measured.
  const long before = test_support::allocation_count();
  step(m, c, i, &q1, u);
  step(m, c, i, &q1, u);
  EXPECT_EQ(test_support::allocation_count(), before);
  // The three steps were counted, so the hooks still did their work while allocating nothing.
  EXPECT_EQ(host::debugger::line_counts().at(1).at(4), 3);
}

TEST_F(DebuggerEventsTest, BoundsFailuresReachTheObserverBeforeTheStop) {
  Recorder recorder;
  host::debugger::set_observer(&recorder);
  SfrtTrap trap;
  // The protected call runs the function and gives 1 when an error is raised inside it, which
  // brings control back here. The value 4 lies outside the range 1 to 3, so the check raises.
  const int raised = sfrt_protected_call(
      &trap, [](void*) { sfrt_array_bounds_check(1, 2, 3, "", 4, 1, 3, 2, 0); }, nullptr);
  EXPECT_EQ(raised, 1);
  // The bounds failure is reported first and the raise second; both must arrive before control
  // leaves the check.
  ASSERT_EQ(recorder.events.size(), 2u);
  EXPECT_EQ(recorder.events[1].kind, "error_raised") << "then the raise itself, before the jump";
  EXPECT_EQ(recorder.events[1].text, "Simulation stopped due to out of bounds error.");
  EXPECT_EQ(recorder.events[0].kind, "array_bounds_error");
  EXPECT_EQ(recorder.events[0].machine, 1u);
  EXPECT_EQ(recorder.events[0].chart, 2u);
  EXPECT_EQ(recorder.events[0].instance, 3u);
  EXPECT_EQ(recorder.events[0].args, (std::vector<double>{4, 1, 3, 2}));
}

TEST_F(DebuggerEventsTest, CommandHandlerAnswersOnlyItsOwnCommands) {
  const uint32_t m = sfrt_debug_register_machine("Varnholt", "sfun", 0, 3, 0, 0, 0);
  uint32_t c = 0, i = 0;
  // Two blocks of file 1 and one of file 2 make the two charts and three instances that the
  // commands should report.
  register_instance(m, 1, &c, &i);
  register_instance(m, 1, &c, &i);
  register_instance(m, 2, &c, &i);
  // This machine is terminated at once, so the answer 1 for "machines" shows that only live ones
  // are counted.
  sfrt_debug_register_machine("Gone", "sfun", 0, 1, 0, 0, 0);
  sfrt_debug_terminate_machine(m + 1);

  struct Case {
    const char* command;
    double answer;
  };
  for (const Case& k : {Case{"machines", 1}, Case{"charts", 2}, Case{"instances", 3}}) {
    mxArray* args[] = {text("sf_debug_api"), text(k.command)};
    mxArray* result = nullptr;
    EXPECT_EQ(sfrt_debug_api_command(1, &result, 2, const_cast<const mxArray**>(args)), 1u);
    EXPECT_EQ(mxGetScalar(result), k.answer) << k.command;
    mxDestroyArray(result);
    for (mxArray* a : args) mxDestroyArray(a);
  }

  // Not the debugger's: another command, a command that only begins like it,
  // a non-text first argument, no argument.
  for (mxArray* first : {text("sf_get_check_sum"), text("sf_debug_apis"), number(1)}) {
    mxArray* result = nullptr;
    const mxArray* args[] = {first};
    // A return of 0 means that the command belongs to someone else, and then the result must be
    // left as it was.
    EXPECT_EQ(sfrt_debug_api_command(1, &result, 1, args), 0u);
    EXPECT_EQ(result, nullptr);
    mxDestroyArray(first);
  }
  // With no arguments the handler must not read the argument list, which is null here.
  EXPECT_EQ(sfrt_debug_api_command(0, nullptr, 0, nullptr), 0u);

  // The debugger's, but malformed: a MATLAB error naming the commands.
  const std::vector<std::vector<const char*>> malformed = {
      {"sf_debug_api"}, {"sf_debug_api", "breakpoints"}, {"sf_debug_api", "line_count"}};
  // The three cases are a missing command, an unknown one, and line_count without the file number
  // and line it needs.
  for (const auto& texts : malformed) {
    std::vector<mxArray*> args;
    for (const char* t : texts) args.push_back(text(t));
    // The call runs in a simulated MEX context that turns a raised MATLAB error into an outcome to
    // inspect. Control returns here even on failure, so the arguments can be destroyed below.
    host::MexOutcome outcome = host::call_in_mex_context([&] {
      mxArray* result = nullptr;
      sfrt_debug_api_command(1, &result, int(args.size()),
                             const_cast<const mxArray**>(args.data()));
    });
    EXPECT_FALSE(outcome.ok) << texts.size();
    EXPECT_EQ(outcome.identifier, "Varnholt:sf_debug_api:badCommand");
    EXPECT_NE(outcome.error.find("machines, charts, instances, line_count"), std::string::npos);
    for (mxArray* a : args) mxDestroyArray(a);
  }
}

}  // namespace

// A host that runs simulation after simulation keeps only the latest few
// records of finished machines, not one per simulation for ever.
TEST_F(DebuggerEventsTest, OnlyTheLatestTerminatedMachinesAreKept) {
  uint32_t last = 0;
  // Each of the 40 machines ends before the next one starts, so they are dropped purely by age.
  for (int k = 0; k < 40; ++k) {
    last = sfrt_debug_register_machine("Varnholt", "sfun", 0, 3, 0, 0, 0);
    sfrt_debug_terminate_machine(last);
  }
  const uint32_t live = sfrt_debug_register_machine("Varnholt", "sfun", 0, 3, 0, 0, 0);
  const auto& machines = host::debugger::machines();
  // This is the 16 latest finished machines and the live one. The 24 oldest of the 40 are gone.
  EXPECT_EQ(machines.size(), 17u);
  EXPECT_EQ(machines.back().number, live);
  EXPECT_FALSE(machines.back().terminated);
  // Records stand in order of registration, so the last finished machine comes directly before the
  // live one.
  EXPECT_EQ(machines[machines.size() - 2].number, last) << "the newest finished one is kept";
}
