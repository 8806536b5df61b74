// The charts by name and their input counts, from the table of chart facts.
#include "sim/engine/chart_shapes.h"

#include <array>

#include "model/chart/chart_table.h"
#include "sim/engine/quoted_text.h"

namespace sim {

namespace {

// Condenses the chart facts at compile time into one constant table of names, numbers and total
// widths, which the name lookup and the message builders read. A caller looks a name up first: a
// null result goes with the unknown-name message, a found shape with the input-count messages.
constexpr ChartShape shape_of(const ChartFacts& chart) {
  return {chart.name, chart.number, total_width(chart.input_widths, chart.input_count),
          total_width(chart.output_widths, chart.output_count)};
}

constexpr auto kCharts = [] {
  std::array<ChartShape, kChartFactCount> shapes{};
  for (int k = 0; k < kChartFactCount; ++k) shapes[k] = shape_of(*kChartFacts[k]);
  return shapes;
}();

// "c1, c2 or c3"
std::string chart_names() {
  std::string names;
  for (int k = 0; k < kChartFactCount; ++k) {
    // The last name is joined with " or ", the ones between with a comma: of three, k = 1 adds ",
    // " and k = 2 adds " or ".
    if (k > 0) names += k + 1 == kChartFactCount ? " or " : ", ";
    names += kCharts[k].name;
  }
  return names;
}

}  // namespace

const ChartShape* find_chart(const std::string& name) {
  // Bound by reference, so that the pointer returned is into the static table and stays valid
  // after the call.
  for (const ChartShape& c : kCharts)
    if (name == c.name) return &c;
  return nullptr;
}

std::string unknown_chart(const std::string& name) {
  return "unknown chart " + quoted(name) + " (" + chart_names() + ")";
}

std::string expected_count(const ChartShape& chart) {
  return std::string(chart.name) + " takes " + std::to_string(chart.inputs) +
         (chart.inputs == 1 ? " input" : " inputs");
}

std::string wrong_input_count(const ChartShape& chart, std::size_t got) {
  return expected_count(chart) + ", got " + std::to_string(got);
}

}  // namespace sim
