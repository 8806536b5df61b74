// The chart template's gateway: one step of the chart, framed by the
// debugger protocol every chart follows.
#include "model/chart/chart_marshallers.h"
#include "model/chart/chart_template.h"
#include "model/shared/machine_globals.h"

namespace {

constexpr int kGatewayEntryTag = 0;

// Where a data item's value lives: its port signal.
const double* item_values(SimBlock* block, const ChartDataItem& item) {
  return item.scope == DataScope::kInput ? ssGetInputPortSignal(block, item.port)
                                         : ssGetOutputPortSignal(block, item.port);
}

}  // namespace

void chart_gateway(ChartInstance* instance) {
  const ChartDescription& chart = *instance->chart;
  SimBlock* block = instance->block;
  chart_time = ssGetT(block);
  sfrt_debug_chart_call(machine_debug_number, instance->chart_number, instance->instance_number, 1,
                        1, kGatewayEntryTag, chart.object_number, instance->current_event, 0, 0,
                        chart_time, 1);
  // Every element of every item, in data-number order; outputs are checked
  // with what the previous step left in them.
  for (int d = 0; d < chart.data_count; ++d) {
    const ChartDataItem& item = chart.data[d];
    const double* values = item_values(block, item);
    const int elements = shape_element_count(item.shape);
    for (int e = 0; e < elements; ++e) {
      sfrt_data_range_check(machine_debug_number, instance->chart_number, instance->instance_number,
                            item.number, values[e]);
    }
  }
  instance->current_event = -1;
  chart.step(instance);
  sfrt_check_state_inconsistency(machine_debug_number, instance->chart_number,
                                 instance->instance_number);
}
