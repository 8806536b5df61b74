// The charts' port widths, taken from the table of chart facts when this file
// is compiled: only the widths are kept, so nothing here refers to a chart's
// script text.
#include "sim/engine/chart_ports.h"

#include <array>

#include "model/chart/chart_table.h"

namespace sim {

namespace {

struct ChartPorts {
  int number;
  std::array<int, kMaxChartPorts> inputs;
  int input_count;
  std::array<int, kMaxChartPorts> outputs;  // data output ports, from port 1
  int output_count;
};

constexpr ChartPorts ports_of(const ChartFacts& chart) {
  ChartPorts ports{chart.number, {}, chart.input_count, {}, chart.output_count};
  for (int k = 0; k < kMaxChartPorts; ++k) {
    ports.inputs[k] = chart.input_widths[k];
    ports.outputs[k] = chart.output_widths[k];
  }
  return ports;
}

constexpr auto kChartPorts = [] {
  std::array<ChartPorts, kChartFactCount> ports{};
  for (int k = 0; k < kChartFactCount; ++k) ports[k] = ports_of(*kChartFacts[k]);
  return ports;
}();

}  // namespace

host::BlockSpec chart_block_spec(int chart) {
  host::BlockSpec block_spec;
  block_spec.chart = chart;
  for (const ChartPorts& ports : kChartPorts) {
    if (ports.number != chart) continue;
    block_spec.input_widths.assign(ports.inputs.begin(), ports.inputs.begin() + ports.input_count);
    block_spec.output_widths.push_back(1);  // port 0
    block_spec.output_widths.insert(block_spec.output_widths.end(), ports.outputs.begin(),
                                    ports.outputs.begin() + ports.output_count);
  }
  return block_spec;
}

}  // namespace sim
