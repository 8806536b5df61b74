// Once-per-simulation initialization and termination of the machine, and its
// registration with the debugger.
#include <cstdint>

#include "host/runtime/sfrt.h"
#include "model/chart/charts.h"
#include "model/machine/machine.h"
#include "model/shared/machine_globals.h"
#include "model/shared/simulation_mode.h"

namespace {

constexpr char kDebuggerTarget[] = "sfun";

// Never both 1: between the first start and the first terminate of a
// simulation, init is 0 and terminate is 1.
uint32_t init_pending = 1;
uint32_t terminate_pending = 0;

}  // namespace

void Varnholt_machine_initialize(SimBlock* block) {
  const bool generates_code = block_generates_code(block);
  if (init_pending == 0) return;
  init_pending = 0;
  terminate_pending = 1;
  if (!generates_code) Varnholt_register_with_debugger();
}

void Varnholt_machine_terminate() {
  if (terminate_pending == 0) return;
  terminate_pending = 0;
  init_pending = 1;
  sfrt_debug_terminate_machine(machine_debug_number);
}

void Varnholt_register_with_debugger() {
  machine_debug_number =
      sfrt_debug_register_machine(kMachineName, kDebuggerTarget, 0, kChartCount, 0, 0, 0);
  sfrt_debug_set_machine_event_bounds(machine_debug_number, 0, 0);
  // The machine owns no data: chart data numbers are used as they are.
  sfrt_debug_set_machine_data_offset(machine_debug_number, 0);
}
