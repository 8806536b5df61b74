// The charts by name and their input counts.
#include "sim/engine/chart_shapes.h"

#include "sim/engine/quoted_text.h"

namespace sim {

namespace {
constexpr ChartShape kCharts[] = {{"c1", 1, 3, 3}, {"c2", 2, 6, 3}, {"c3", 3, 1, 3}};
}  // namespace

const ChartShape* find_chart(const std::string& name) {
  for (const ChartShape& c : kCharts)
    if (name == c.name) return &c;
  return nullptr;
}

std::string unknown_chart(const std::string& name) {
  return "unknown chart " + quoted(name) + " (c1, c2 or c3)";
}

std::string expected_count(const ChartShape& chart) {
  return std::string(chart.name) + " takes " + std::to_string(chart.inputs) +
         (chart.inputs == 1 ? " input" : " inputs");
}

std::string wrong_input_count(const ChartShape& chart, std::size_t got) {
  return expected_count(chart) + ", got " + std::to_string(got);
}

}  // namespace sim
