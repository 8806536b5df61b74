// A made-up fourth chart, built from the files "Adding a chart" in
// docs/architecture.md lists (its facts, its metadata values, its description,
// a row in the table of charts): the machine's dispatch and metadata answers
// find it by number in the table alone, and the model's own table does not
// know it.
#include <gtest/gtest.h>

#include <vector>

#include "host/runtime/mx.h"
#include "model/chart/chart_facts.h"
#include "model/chart/charts.h"
#include "model/chart/metadata/chart_metadata_values.h"
#include "model/chart/metadata/eml_library_files.h"
#include "model/machine/machine.h"
#include "model/machine/metadata_answers.h"

namespace {

// chart/c4/c4_script_text.cpp and chart/c4/c4_facts.h
constexpr ScriptLine kFourthLines[] = {{1, false, "function y = fcn(u)"}, {2, true, "y = u;"}};
constexpr ScriptText kFourthScript = {kFourthLines, 2};
constexpr ChartFacts kFourthFacts = {4, "c4", "made up", {2}, 1, {2}, 1, &kFourthScript};

// chart/c4/c4_metadata.cpp
constexpr PortSize kFourthPorts[] = {{2, 1}};
constexpr SimStateItem kFourthSaved[] = {{"y", 1, 2}};
const ResolvedFunctionRecord kFourthRows[] = {
    {nullptr, nullptr, "mtimes", "double", &eml_file::mtimes_m}};
const ResolvedFunctionTable kFourthResolved = {kFourthRows, 1};
const ChartMetadata kFourthMetadata = {
    .checksum = {{11u, 22u, 33u, 44u}},
    .autoinheritance = {"madeUpInterfaceChecksum", kFourthPorts, 1, kFourthPorts, 1},
    .sim_state = {kFourthSaved, 1, "is_active_c4_Varnholt", ""},
    .resolved_functions = &kFourthResolved,
};

// chart/c4/c4_values.cpp: the machine reaches a chart only through its
// description, so a dispatcher that counts its calls stands for the template's.
std::vector<int> g_dispatched;
void count_dispatch(SimBlock*, int method, void*) { g_dispatched.push_back(method); }
ChartDescription fourth_description() {
  ChartDescription d{};
  d.number = kFourthFacts.number;
  d.input_count = kFourthFacts.input_count;
  d.output_count = kFourthFacts.output_count;
  d.metadata = &kFourthMetadata;
  d.entry.method_dispatcher = count_dispatch;
  return d;
}
const ChartDescription kFourthDescription = fourth_description();

// chart/charts.h: the row added to the table.
const ChartDescription* const kWithFourth[] = {kChartDescriptions[0], kChartDescriptions[1],
                                               kChartDescriptions[2], &kFourthDescription};

struct Args {
  std::vector<const mxArray*> arrays;
  ~Args() {
    for (const mxArray* a : arrays) mxDestroyArray(const_cast<mxArray*>(a));
  }
};

TEST(FourthChart, DispatchFindsItInTheTableAlone) {
  g_dispatched.clear();
  EXPECT_EQ(Varnholt_dispatch_by_chart(kWithFourth, nullptr, 4, 7, nullptr), 1u);
  EXPECT_EQ(g_dispatched, std::vector<int>{7});
  EXPECT_EQ(Varnholt_dispatch_by_chart(kWithFourth, nullptr, 5, 7, nullptr), 0u);
  EXPECT_EQ(Varnholt_dispatch_by_chart(ChartTable(kChartDescriptions), nullptr, 4, 7, nullptr), 0u);
  EXPECT_EQ(g_dispatched.size(), 1u);
}

// The chart checksum by number: its own words in the table that has it, the
// zeros of "no such chart" in the model's.
TEST(FourthChart, ChecksumAnswerReadsItsMetadata) {
  const struct {
    ChartTable charts;
    std::vector<double> expected;
  } cases[] = {{kWithFourth, {11, 22, 33, 44}}, {kChartDescriptions, {0, 0, 0, 0}}};
  for (const auto& c : cases) {
    Args args;
    args.arrays = {mxCreateString("sf_get_check_sum"), mxCreateString("chart"),
                   mxCreateDoubleScalar(4)};
    mxArray* slot = mxCreateDoubleMatrix_730(1, 4, mxREAL);
    mxArray* plhs[1] = {slot};
    ASSERT_EQ(Varnholt_check_sum_answer(c.charts, plhs, 3, args.arrays.data()), 1u);
    const double* words = mxGetPr(slot);
    EXPECT_EQ(std::vector<double>(words, words + 4), c.expected);
    mxDestroyArray(slot);
  }
}

TEST(FourthChart, AutoinheritanceAndResolvedFunctionsAnswerForIt) {
  Args args;
  args.arrays = {mxCreateString("get_autoinheritance_info"), mxCreateDoubleScalar(4),
                 mxCreateString("madeUpInterfaceChecksum")};
  mxArray* plhs[1] = {nullptr};
  ASSERT_EQ(Varnholt_autoinheritance_answer(kWithFourth, plhs, 3, args.arrays.data()), 1u);
  ASSERT_NE(plhs[0], nullptr);
  EXPECT_TRUE(mxIsStruct(plhs[0]));
  const mxArray* inputs = mxGetField_700(plhs[0], 0, "inputs");
  ASSERT_NE(inputs, nullptr);
  EXPECT_EQ(mxGetNumberOfElements(inputs), 1u);
  mxDestroyArray(plhs[0]);

  Args resolved;
  resolved.arrays = {mxCreateString("get_eml_resolved_functions_info"), mxCreateDoubleScalar(4)};
  const struct {
    ChartTable charts;
    std::size_t rows;
  } cases[] = {{kWithFourth, 1}, {kChartDescriptions, 0}};
  for (const auto& c : cases) {
    plhs[0] = nullptr;
    ASSERT_EQ(Varnholt_resolved_functions_answer(c.charts, plhs, 2, resolved.arrays.data()), 1u);
    ASSERT_NE(plhs[0], nullptr);
    EXPECT_EQ(mxGetNumberOfElements(plhs[0]), c.rows);
    mxDestroyArray(plhs[0]);
  }
}

// The tools' view of a chart is its facts: the widths the engine feeds and
// reads are the sums of its port widths.
TEST(FourthChart, FactsGiveTheWidthsTheToolsUse) {
  EXPECT_EQ(total_width(kFourthFacts.input_widths, kFourthFacts.input_count), 2);
  EXPECT_EQ(total_width(kFourthFacts.output_widths, kFourthFacts.output_count), 2);
}

}  // namespace
