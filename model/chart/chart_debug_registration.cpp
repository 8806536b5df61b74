// The chart template's registration of a block instance with the debugger and
// the coverage tool: the chart (once), its data and where their values live.
#include "model/chart/chart_marshallers.h"
#include "model/chart/chart_template.h"
#include "model/shared/machine_globals.h"
#include "model/shared/simulation_mode.h"

namespace {

// Registers a block instance with the debugger and the coverage tool, or merely resets its
// debugger state. chart_start asks for the full path and chart_initialize for the reset. On the
// full path the runtime first fills in the chart and instance numbers, which the later calls use
// as keys; the static structure is then described for a first instance only, while coverage and
// data are registered for each instance that gets here.
constexpr uint32_t kRootStatusNoDebugRegistration = 1u << 15;
constexpr char kScriptFunctionName[] = "eML_blk_kernel";

// The chart's static structure, described by its first instance only.
void describe_chart(const ChartDescription& chart, uint32_t number) {
  sfrt_debug_set_chart_option(machine_debug_number, number, 1);
  sfrt_debug_set_chart_thresholds(machine_debug_number, number, 0, 0, 0);
  for (int d = 0; d < chart.data_count; ++d) {
    const ChartDataItem& item = chart.data[d];
    // The two flags after the scope are complementary: 1, 0 for an input such as chart 2's u, and
    // 0, 1 for an output such as y.
    const bool input = item.scope == DataScope::kInput;
    sfrt_debug_set_data_props(machine_debug_number, number, item.number,
                              static_cast<int>(item.scope), input ? 1 : 0, input ? 0 : 1,
                              item.name);
  }
  sfrt_debug_set_state_info(machine_debug_number, number, 0, 0, 2);
  sfrt_debug_set_child_count(machine_debug_number, number, 0);
  sfrt_debug_set_chart_flag(machine_debug_number, number, 0);
}

void register_coverage(const ChartDescription& chart, uint32_t number, uint32_t instance) {
  const uint32_t m = machine_debug_number;
  sfrt_coverage_init_chart(m, number, instance, 0, 0, 0, 0);
  sfrt_coverage_init_state(m, number, instance, 0, 0, 0, 0, 0, 0, 0, 0);
  sfrt_coverage_init_transition(m, number, instance, 0, 0, 0, 0, 0, 0);
  sfrt_coverage_init_script(m, number, instance, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
  // The last argument comes from the description, 769 for chart 2 and 79 for chart 3, so it has to
  // follow the chart's script.
  sfrt_coverage_init_script_function(m, number, instance, 0, 0, kScriptFunctionName, 0, -1,
                                     chart.script_end_position);
  sfrt_debug_set_instance_counts(m, number, instance, 0, 0, 0, 1, 0);
}

// Compiled properties and value addresses of every data item; inputs get no
// write marshaller, so the debugger cannot change them.
void register_data(const ChartDescription& chart, SimBlock* block, uint32_t number,
                   uint32_t instance) {
  for (int d = 0; d < chart.data_count; ++d) {
    const ChartDataItem& item = chart.data[d];
    // The shape's numeric value selects the marshaller, which ties the order of the read and write
    // lists to ValueShape.
    const int shape = static_cast<int>(item.shape);
    const bool input = item.scope == DataScope::kInput;
    sfrt_debug_set_data_compiled_props(
        machine_debug_number, number, instance, item.number, 0, shape_dimension_count(item.shape),
        shape_dimensions(item.shape), 0, 0, 0, 0.0, 1.0, 0, 0, chart.marshallers->read[shape],
        input ? nullptr : chart.marshallers->write[shape]);
  }
  for (int d = 0; d < chart.data_count; ++d) {
    const ChartDataItem& item = chart.data[d];
    // The cast drops const because one pointer variable serves both directions; the null writer
    // given above is what keeps inputs read-only.
    void* value = item.scope == DataScope::kInput
                      ? const_cast<double*>(ssGetInputPortSignal(block, item.port))
                      : static_cast<void*>(ssGetOutputPortSignal(block, item.port));
    sfrt_debug_set_data_value_pointer(machine_debug_number, number, instance, item.number, value,
                                      0);
  }
}

}  // namespace

void chart_debug_initialization(const ChartDescription& chart, SimBlock* block, int full) {
  if (block_generates_code(block)) return;
  // The instance is found through the block's user data, so chart_start must have stored it before
  // this call.
  ChartInstance* instance = chart_instance_of(block);
  if ((ssGetRootStatusFlags(block) & kRootStatusNoDebugRegistration) != 0 || full != 1) {
    sfrt_debug_reset_instance_state(machine_debug_number, instance->chart_number,
                                    instance->instance_number);
    return;
  }
  // A result of 0 marks the chart's first instance. The call also writes both numbers into the
  // instance, so nothing below may move ahead of it. A second block of the same chart skips
  // describe_chart and the chart tables but still registers its own coverage and value addresses.
  const bool first =
      sfrt_debug_register_chart(machine_debug_number, chart.number, 1, 1, chart.data_count, 0, 0, 0,
                                0, 0, &instance->chart_number, &instance->instance_number,
                                ssGetPath(block), block) == 0;
  const uint32_t number = instance->chart_number;
  if (first) describe_chart(chart, number);
  register_coverage(chart, number, instance->instance_number);
  if (first) {
    sfrt_debug_set_chart_tables(machine_debug_number, number, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,
                                0);
  }
  register_data(chart, block, number, instance->instance_number);
}
