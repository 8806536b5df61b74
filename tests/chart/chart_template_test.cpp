// The chart template's inner operations, reached through the model's static
// library: the dispatchers, the per-chart tables, the marshallers, and the
// lifecycle of one instance.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "host/runtime/host_session.h"
#include "host/standin/test_hooks.h"
#include "model/chart/chart_marshallers.h"
#include "model/chart/charts.h"
#include "model/machine/machine.h"
#include "model/shared/chart_instance.h"
#include "model/shared/machine_globals.h"
#include "model/shared/optimization_info.h"
#include "sim/engine/chart_ports.h"

namespace {

// Drives the entry points, tables and marshallers of three charts on blocks made by the host, and
// compares return values, error texts and array counts. The fixture resets the host around each
// test and balances the live arrays, so a test has to destroy what it still owns. Calls expected
// to raise a MATLAB error go through error_of, which turns the error into text to compare. The
// last test follows one instance from start through initialize, enable and disable to terminate,
// each step building on the state the one before it left.
const ChartEntryPoints& kChart1 = kChart1Description.entry;

class ChartTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::reset_host_state();
    host::debugger::clear();
    // The baseline is counted after the reset, and TearDown counts after its own reset too, so
    // both numbers are taken in the same state and a difference comes from the test.
    arrays_ = host::live_arrays();
  }
  void TearDown() override {
    host::reset_host_state();
    EXPECT_EQ(host::live_arrays(), arrays_);
    host::debugger::clear();
  }
  // Runs `body` as inside a MEX call; gives the MATLAB error text, "" when none.
  static std::string error_of(const std::function<void()>& body) {
    // The leak check holds for failed calls as well: a body that ends in an error must not leave
    // temporaries behind either.
    host::MexOutcome outcome = host::call_in_mex_context(body);
    EXPECT_EQ(outcome.leaked_temporaries, 0);
    return outcome.ok ? "" : outcome.error;
  }
  long arrays_ = 0;
};

TEST_F(ChartTemplateTest, EachDispatcherRefusesOtherMethodsInItsOwnName) {
  host::BlockSpec block_spec;
  auto block = host::make_block(block_spec);
  struct Case {
    const ChartDescription& chart;
    const char* name;
  };
  const Case cases[] = {{kChart1Description, "c1_Varnholt_method_dispatcher"},
                        {kChart2Description, "c2_Varnholt_method_dispatcher"},
                        {kChart3Description, "c3_Varnholt_method_dispatcher"}};
  for (const Case& c : cases) {
    for (int method : {112, 104, 0}) {
      // The text must name the dispatcher that was called, not a shared one: chart 2 with method
      // 104 gives "Error calling c2_Varnholt_method_dispatcher." and then "Can't handle method
      // 104."
      EXPECT_EQ(error_of([&] { c.chart.entry.method_dispatcher(block.get(), method, nullptr); }),
                std::string("Stateflow Internal Error:\nError calling ") + c.name +
                    ".\nCan't handle method " + std::to_string(method) + ".\n");
    }
  }
}

TEST_F(ChartTemplateTest, TheMachineDispatchesOnlyItsOwnCharts) {
  host::BlockSpec block_spec;
  auto block = host::make_block(block_spec);
  // Charts are numbered from 1 to 3, so 0 and 4 are the nearest numbers on either side that must
  // be refused with 0.
  for (int chart : {0, 4, -1}) {
    EXPECT_EQ(Varnholt_dispatch_by_chart(block.get(), chart, "", kMethodStart, nullptr), 0u);
  }
  // One character too many, one too few, another case and nothing at all: the name has to match
  // exactly, not by prefix.
  for (const char* name : {"Varnholt2", "Varnhol", "varnholt", ""}) {
    EXPECT_EQ(Varnholt_dispatch_by_machine_name(block.get(), name, 1, "", kMethodStart, nullptr),
              0u)
        << name;
  }
  // The refused calls all asked for kMethodStart, so a user_data still null shows that they had no
  // effect besides returning 0.
  EXPECT_EQ(block->user_data, nullptr) << "nothing was started";
  // Chart 1 by name: its set work widths runs.
  EXPECT_EQ(error_of([&] {
              EXPECT_EQ(Varnholt_dispatch_by_machine_name(block.get(), "Varnholt", 1, "",
                                                          kMethodSetWorkWidths, nullptr),
                        1u);
            }),
            "");
  // The return value only says that the call was taken; the checksum in the block shows that chart
  // 1's handler really ran.
  EXPECT_EQ(block->checksum[0], 2851985725u);
}

// The tables agree with themselves: data in number order, every shape a chart
// uses has its marshallers, script rows in index order under their names.
TEST_F(ChartTemplateTest, EveryChartHasTheMarshallersItsTablesNeed) {
  for (int n = 0; n < kChartCount; ++n) {
    const ChartDescription& chart = *kChartDescriptions[n];
    SCOPED_TRACE(chart.number);
    // The table is indexed from 0 while charts count from 1, so entry 0 must hold chart 1.
    EXPECT_EQ(chart.number, n + 1);
    for (int d = 0; d < chart.data_count; ++d) {
      const ChartDataItem& item = chart.data[d];
      EXPECT_EQ(item.number, d);
      const int shape = static_cast<int>(item.shape);
      // The shape is the index into the marshaller tables. Each data item needs a reader, but a
      // writer is required only where the value can be set: for outputs here, for writable
      // variables in the script below.
      EXPECT_NE(chart.marshallers->read[shape], nullptr) << item.name;
      if (item.scope == DataScope::kOutput) {
        EXPECT_NE(chart.marshallers->write[shape], nullptr) << item.name;
      }
    }
    const ScriptScope& script = chart.script;
    std::set<std::string> names;
    for (int k = 0; k < script.count; ++k) {
      const ScriptVariable& v = script.variables[k];
      EXPECT_EQ(v.index, k);
      names.insert(script.names[k]);
      const int shape = static_cast<int>(v.shape);
      EXPECT_NE(chart.marshallers->read[shape], nullptr) << script.names[k];
      if (v.writable) {
        EXPECT_NE(chart.marshallers->write[shape], nullptr) << script.names[k];
      }
    }
    // The set drops duplicates, so a repeated name would leave it smaller than the count.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(script.count)) << "names are distinct";
  }
}

TEST_F(ChartTemplateTest, ReadMarshallersCopyTheValueInItsShape) {
  // One buffer serves all shapes: a scalar takes only the 1, a 3-vector 1 to 3, and the matrix all
  // nine, with the 4 at k = 3 landing in row 0 of column 1.
  const double nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    SfrtReadMarshaller read;
    std::size_t rows, columns;
  };
  const Case cases[] = {{shape_to_mx<ValueShape::kScalar>, 1, 1},
                        {shape_to_mx<ValueShape::kVector3>, 3, 1},
                        {shape_to_mx<ValueShape::kVector6>, 6, 1},
                        {shape_to_mx<ValueShape::kMatrix3x3>, 3, 3}};
  for (const Case& c : cases) {
    mxArray* a = c.read(nullptr, nine);  // the caller's array
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(mxIsDouble(a));
    EXPECT_FALSE(mxIsComplex(a));
    EXPECT_EQ(mxGetM(a), c.rows);
    EXPECT_EQ(mxGetN(a), c.columns);
    // Element k of the nine at column-major position k: columns (1,2,3), (4,5,6), (7,8,9).
    for (std::size_t k = 0; k < c.rows * c.columns; ++k) EXPECT_EQ(mxGetPr(a)[k], nine[k]);
    mxDestroyArray(a);
  }
}

TEST_F(ChartTemplateTest, WriteMarshallersImportWithTheirChecks) {
  struct Case {
    const char* what;
    SfrtWriteMarshaller write;
    mxArray* (*make)();
    bool accepted;
  };
  // The accepted 3-vector is given as a 1-by-3 row although the read marshaller gives a 3-by-1
  // column, so the import must not insist on the orientation. The refused cases each differ in one
  // respect: size, class or complexity.
  const Case cases[] = {
      {"scalar", shape_from_mx<ValueShape::kScalar>, [] { return mxCreateDoubleScalar(7); }, true},
      {"3-vector", shape_from_mx<ValueShape::kVector3>,
       [] { return mxCreateDoubleMatrix_730(1, 3, mxREAL); }, true},
      {"3-vector given 1x1", shape_from_mx<ValueShape::kVector3>,
       [] { return mxCreateDoubleScalar(7); }, false},
      {"matrix", shape_from_mx<ValueShape::kMatrix3x3>,
       [] { return mxCreateDoubleMatrix_730(3, 3, mxREAL); }, true},
      {"matrix given 9x2", shape_from_mx<ValueShape::kMatrix3x3>,
       [] { return mxCreateDoubleMatrix_730(9, 2, mxREAL); }, false},
      {"scalar given single", shape_from_mx<ValueShape::kScalar>,
       [] { return mxCreateNumericMatrix_730(1, 1, mxSINGLE_CLASS, mxREAL); }, false},
      {"scalar given complex", shape_from_mx<ValueShape::kScalar>,
       [] { return mxCreateDoubleMatrix_730(1, 1, mxCOMPLEX); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double value[9];
    // The target starts at -1 and the source at 10, so value[0] alone tells whether a copy took
    // place.
    for (double& v : value) v = -1;
    mxArray* given = c.make();
    // Only double arrays are filled: writing an 8-byte double into the single array's 4-byte
    // element would run past its data.
    if (mxIsDouble(given)) {
      for (std::size_t k = 0; k < mxGetNumberOfElements(given); ++k) mxGetPr(given)[k] = k + 10.0;
    }
    // Counted with the given array already alive, so an import that takes it over ends at one
    // less.
    const long before = host::live_arrays();
    std::string error = error_of([&] { c.write(nullptr, given, "v", value); });
    if (c.accepted) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(host::live_arrays(), before - 1) << "the given array is released";
      EXPECT_EQ(value[0], 10.0);
    } else {
      EXPECT_NE(error, "");
      // The message must quote the name passed to the marshaller, so that a user can tell which
      // variable was refused.
      EXPECT_NE(error.find("'v'"), std::string::npos) << error;
      EXPECT_EQ(value[0], -1.0) << "the value is left unchanged";
      mxDestroyArray(given);  // the refused array is still the caller's
    }
  }
}

TEST_F(ChartTemplateTest, TerminateWithoutAnInstanceStillReleasesTheCache) {
  host::BlockSpec block_spec;
  auto block = host::make_block(block_spec);
  block->sim_mode = 2;
  block->codegen_kind = 1;
  const long persistent = host::persistent_arrays();
  EXPECT_EQ(error_of([] { Varnholt_optimization_info(); }), "");
  // The cached array is persistent, so it outlives the MEX call that made it and has to be
  // released explicitly. Terminate must do that even when it is given no instance.
  EXPECT_EQ(host::persistent_arrays(), persistent + 1);
  kChart1.terminate(nullptr);
  EXPECT_EQ(host::persistent_arrays(), persistent);
}

TEST_F(ChartTemplateTest, InitializeClearsWhatARestoreSetAndEnableOnlyReadsTheTime) {
  auto block = host::make_block(sim::chart_block_spec(1));
  EXPECT_EQ(error_of([&] { kChart1.start(block.get()); }), "");
  ChartInstance* instance = chart_instance_of(block.get());
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->chart, &kChart1Description);
  EXPECT_EQ(instance->methods.instance, instance);
  EXPECT_EQ(instance->methods.gateway, kChart1.gateway);
  EXPECT_EQ(instance->methods.run_every_call, 1u);
  EXPECT_EQ(instance->methods.step_prologue, nullptr);
  // Put values that initialize must overwrite, so the checks for 0 and -1 below cannot pass on
  // what start left behind.
  instance->is_active = 1;
  instance->current_event = 7;
  block->t = 2.5;
  kChart1.initialize(instance);
  EXPECT_EQ(instance->is_active, 0);
  EXPECT_EQ(instance->current_event, -1);
  EXPECT_EQ(chart_time, 2.5);
  // The block's time changes before each call (2.5, 3.5, 4.5), so each check of chart_time proves
  // that this very call read it. The event is set to 4 because initialize left it at -1; a second
  // reset by enable or disable would show.
  block->t = 3.5;
  instance->current_event = 4;
  kChart1.enable(instance);
  EXPECT_EQ(chart_time, 3.5);
  block->t = 4.5;
  kChart1.disable(instance);
  EXPECT_EQ(chart_time, 4.5);
  EXPECT_EQ(instance->current_event, 4) << "enable and disable change nothing else";
  kChart1.terminate(instance);
  // Terminate must also detach the instance from its block, undoing what start stored there.
  EXPECT_EQ(block->user_data, nullptr);
}

}  // namespace
