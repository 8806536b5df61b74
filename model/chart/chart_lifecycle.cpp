// The chart template's lifecycle: the method dispatcher, start, initialize,
// enable, disable, terminate, process parameters and the code-generation record.
#include <cstdlib>

#include "host/runtime/sfrt.h"
#include "model/chart/chart_marshallers.h"
#include "model/chart/chart_template.h"
#include "model/shared/codegen_services.h"
#include "model/shared/machine_globals.h"
#include "model/shared/optimization_info.h"
#include "model/shared/simulation_mode.h"

namespace {

// Creates, drives and destroys the instance behind a chart block. The dispatcher routes host
// methods to the chart's entry points; chart_start allocates the instance, fills its method table
// and hangs that table on the block, where later calls find it. Initialize, enable and disable
// then work on the instance, and terminate frees it. The functions share chart_time, which
// initialize, enable and disable refresh from the block's clock.
constexpr char kCannotHandleMethod[] =
    "Stateflow Internal Error:\nError calling %s.\nCan't handle method %d.\n";
constexpr char kNoInstanceMemory[] = "Could not allocate memory for chart instance.";
constexpr char kPortTooNarrow[] =
    "The block '%s' cannot run chart %d: its %s port %d has %d elements, the chart's '%s' "
    "needs %d.";
constexpr int kHostRequestParameterTunable = 33;
constexpr uint32_t kParameterAttributeTunable = 1u << 1;
constexpr int kRtwTextValue = 1;

// The method table as start fills it: the chart's own entry points, no
// optional slot.
void fill_method_table(const ChartDescription& chart, ChartInstance* instance) {
  // The table lives inside the instance and points back to it, so both have one lifetime and the
  // table must not be used after chart_terminate.
  ChartMethodTable& methods = instance->methods;
  methods.run_every_call = 1;
  methods.instance = instance;
  methods.initialized = 0;
  methods.gateway = chart.entry.gateway;
  methods.initialize = chart.entry.initialize;
  methods.terminate = chart.entry.terminate;
  methods.enable = chart.entry.enable;
  methods.disable = chart.entry.disable;
  methods.get_sim_state = chart.sim_state.get_sim_state;
  methods.sim_state_info = chart.sim_state.sim_state_info;
  methods.set_sim_state = chart.sim_state.set_sim_state;
  methods.rtw = chart.entry.rtw;
  methods.set_work_widths = chart.entry.set_work_widths;
  methods.start = chart.entry.start;
}

}  // namespace

void chart_method_dispatcher(const ChartDescription& chart, SimBlock* block, int method) {
  switch (method) {
    case kMethodSetWorkWidths:
      chart.entry.set_work_widths(block);
      return;
    case kMethodStart:
      chart.entry.start(block);
      return;
    case kMethodProcessParameters:
      chart.entry.process_parameters(block);
      return;
    default:
      sfrt_raise_error(kCannotHandleMethod, chart.method_dispatcher_name, method);
  }
}

namespace {

// The gateway and the body read and write the ports by the chart's own sizes;
// a host whose block record has narrower ports is refused before anything
// runs, instead of reading and writing past them.
void check_port_widths(const ChartDescription& chart, SimBlock* block) {
  for (int k = 0; k < chart.data_count; ++k) {
    const ChartDataItem& item = chart.data[k];
    const bool input = item.scope == DataScope::kInput;
    // Wider ports pass; only a shortfall is refused. Chart 2 needs 6 elements on input port 0 and
    // 3 on output port 1, so an input of width 5 raises the error with 5 and 6 in its text.
    const int width =
        input ? ssGetInputPortWidth(block, item.port) : ssGetOutputPortWidth(block, item.port);
    const int needed = shape_element_count(item.shape);
    if (width < needed) {
      sfrt_raise_error(kPortTooNarrow, ssGetPath(block), chart.number, input ? "input" : "output",
                       item.port, width, item.name, needed);
    }
  }
}

}  // namespace

void chart_start(const ChartDescription& chart, SimBlock* block) {
  // Checked before the allocation, so a refused block has no instance to release.
  check_port_widths(chart, block);
  // Zero-filled: every field starts at zero, the optional slots empty.
  auto* instance = static_cast<ChartInstance*>(std::calloc(1, sizeof(ChartInstance)));
  // The lines below write through the pointer without another test, so they rely on the error call
  // not returning.
  if (instance == nullptr) sfrt_raise_error(kNoInstanceMemory);
  instance->chart = &chart;
  fill_method_table(chart, instance);
  instance->block = block;
  // User data holds the address of the method table, not of the instance. It must be set before
  // the debugger registration, which looks the instance up through the block.
  ssSetUserData(block, &instance->methods);
  chart_debug_initialization(chart, block, 1);
}

void chart_initialize(ChartInstance* instance) {
  // The 0 selects the reset path, so initializing again does not register the chart a second time.
  chart_debug_initialization(*instance->chart, instance->block, 0);
  instance->current_event = -1;
  chart_time = ssGetT(instance->block);
  instance->is_active = 0;
}

void chart_enable(ChartInstance* instance) { chart_time = ssGetT(instance->block); }

void chart_disable(ChartInstance* instance) { chart_time = ssGetT(instance->block); }

void chart_terminate(ChartInstance* instance) {
  if (instance != nullptr) {
    // Kept in a local because the block is still needed after the instance that holds it is freed;
    // clearing the user data then leaves no dangling pointer on the block.
    SimBlock* block = instance->block;
    if (block_generates_code(block) || block_in_external_mode(block)) {
      rtw_release_work_records(block);
    }
    std::free(instance);
    ssSetUserData(block, nullptr);
  }
  // Runs even for a null instance, as it lies outside the test.
  Varnholt_release_optimization_info();
}

void chart_process_parameters(SimBlock* block) {
  const int count = ssGetNumSFcnParams(block);
  for (int i = 0; i < count; ++i) {
    // The request is made once per parameter with the tunable bit set, and skipped when the block
    // has no host request function.
    if ((ssGetSFcnParamAttributes(block, i) & kParameterAttributeTunable) != 0 &&
        ssHasHostRequest(block)) {
      ssCallHostRequest(block, kHostRequestParameterTunable, i, nullptr);
    }
  }
}

void chart_rtw(SimBlock* block) {
  if (!block_generates_code(block)) return;
  ssWriteRTWNameValuePair(block, kRtwTextValue, "StateflowChartType", "Embedded MATLAB");
}
