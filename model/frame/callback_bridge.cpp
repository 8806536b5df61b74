// The S-function callbacks of the model's blocks: each reaches the owning
// chart through the machine (before start) or the block's method table.
#include "model/frame/callback_bridge.h"

#include "host/runtime/mex.h"
#include "host/runtime/sfrt.h"
#include "model/frame/host_method_names.h"
#include "model/machine/machine.h"
#include "model/shared/chart_method_table.h"
#include "model/shared/optimization_info.h"

namespace {

constexpr char kSampleTimesRefused[] = "%s in %s should never be called directly";
constexpr char kNotStarted[] = "%s was called for block '%s', which has not been started.";
constexpr char kAlreadyStarted[] = "%s was called for block '%s', which has already been started.";
constexpr uint32_t kOptionStarted = 0x200000;

ChartMethodTable* method_table(SimBlock* block) {
  return static_cast<ChartMethodTable*>(ssGetUserData(block));
}

// The block's method table; a callback that needs one before start (or after
// terminate) is refused with its own name.
ChartMethodTable* started_table(SimBlock* block, int method) {
  ChartMethodTable* table = method_table(block);
  if (table == nullptr) sfrt_raise_error(kNotStarted, host_method_name(method), ssGetPath(block));
  return table;
}

void run_optional(ChartInstanceMethod slot, ChartMethodTable* table) {
  if (slot != nullptr) slot(table->instance);
}

void initialize_conditions_body(SimBlock* block) {
  ChartMethodTable* table = started_table(block, kMethodInitializeConditions);
  table->initialize(table->instance);
  table->initialized = 1;
}

// The rate rules: an inherited rate steps on every call when the chart asks
// for it (else in major steps), a continuous rate steps with its hooks, and
// any other rate, NaN included, steps in major time steps only.
void outputs_body(SimBlock* block) {
  ChartMethodTable* table = started_table(block, kMethodOutputs);
  const double sample_time = ssGetSampleTime(block, 0);
  const bool major = ssIsMajorTimeStep(block);
  if (sample_time == -1.0) {
    if (table->run_every_call != 0 || major) table->gateway(table->instance);
    return;
  }
  if (sample_time == 0.0) {
    if (table->continuous_direct != nullptr) {
      table->gateway(table->instance);
    } else if (major) {
      run_optional(table->step_prologue, table);
      table->gateway(table->instance);
      run_optional(table->step_epilogue, table);
    } else {
      // Outputs recomputed at the time of the last output repeat the step.
      if (ssGetT(block) == ssGetTimeOfLastOutput(block)) {
        run_optional(table->repeat_prologue, table);
      } else {
        run_optional(table->step_prologue, table);
      }
      table->gateway(table->instance);
    }
    return;
  }
  if (major) table->gateway(table->instance);
}

void derivatives_body(SimBlock* block) {
  ChartMethodTable* table = started_table(block, kMethodDerivatives);
  run_optional(table->derivatives, table);
}

void host_method_108_body(SimBlock* block) {
  ChartMethodTable* table = started_table(block, kMethodHost108);
  run_optional(table->host_method_108, table);
}

void ext_mode_exec_body(SimBlock* block) {
  ChartMethodTable* table = started_table(block, kMethodExtModeExec);
  run_optional(table->ext_mode_exec, table);
}

void enable_body(SimBlock* block) {
  ChartMethodTable* table = started_table(block, kMethodEnable);
  table->enable(table->instance);
}

void disable_body(SimBlock* block) {
  ChartMethodTable* table = started_table(block, kMethodDisable);
  table->disable(table->instance);
}

void start_body(SimBlock* block) {
  // A second start would lose the instance the first one made.
  if (method_table(block) != nullptr) {
    sfrt_raise_error(kAlreadyStarted, host_method_name(kMethodStart), ssGetPath(block));
  }
  ssSetOptions(block, ssGetOptions(block) | kOptionStarted);
  ssSetUserData(block, nullptr);
  Varnholt_machine_initialize(block);
  dispatch_chart_method(block, kMethodStart, 0);
  // MATLAB keeps the library loaded while a simulation uses it.
  if (!mexIsLocked()) mexLock();
}

}  // namespace

void install_bridge_callbacks(SimBlock* block) {
  struct Slot {
    int code;
    void (*callback)();
  };
  const Slot slots[] = {
      {kMethodInitializeSampleTimes, reinterpret_cast<void (*)()>(bridge_initialize_sample_times)},
      {kMethodInitializeConditions, reinterpret_cast<void (*)()>(bridge_initialize_conditions)},
      {kMethodOutputs, reinterpret_cast<void (*)()>(bridge_outputs)},
      {kMethodDerivatives, reinterpret_cast<void (*)()>(bridge_derivatives)},
      {kMethodTerminate, reinterpret_cast<void (*)()>(bridge_terminate)},
      {kMethodHost108, reinterpret_cast<void (*)()>(bridge_host_method_108)},
      {kMethodSetWorkWidths, reinterpret_cast<void (*)()>(bridge_set_work_widths)},
      {kMethodStart, reinterpret_cast<void (*)()>(bridge_start)},
      {kMethodProcessParameters, reinterpret_cast<void (*)()>(bridge_process_parameters)},
      {kMethodRTW, reinterpret_cast<void (*)()>(bridge_rtw)},
      {kMethodExtModeExec, reinterpret_cast<void (*)()>(bridge_ext_mode_exec)},
      {kMethodEnable, reinterpret_cast<void (*)()>(bridge_enable)},
      {kMethodDisable, reinterpret_cast<void (*)()>(bridge_disable)},
  };
  for (const Slot& slot : slots) ssSetMethod(block, slot.code, slot.callback);
}

void bridge_initialize_sample_times(SimBlock* block) {
  sfrt_set_error_status_formatted(block, kSampleTimesRefused,
                                  host_method_name(kMethodInitializeSampleTimes), "sfc_sf");
}

void bridge_initialize_conditions(SimBlock* block) {
  run_trapped(block, initialize_conditions_body);
}

void bridge_outputs(SimBlock* block, int /*task*/) { run_trapped(block, outputs_body); }

void bridge_derivatives(SimBlock* block) { run_trapped(block, derivatives_body); }

void bridge_terminate(SimBlock* block) {
  ChartMethodTable* table = method_table(block);
  sfrt_reset_error_state();
  if (table != nullptr) {
    table->terminate(table->instance);
  } else {
    // A block whose set-up failed after the optimization information was
    // loaded has no chart to release it; it must not outlive the simulation.
    Varnholt_release_optimization_info();
  }
  ssSetUserData(block, nullptr);
  Varnholt_machine_terminate();
  while (mexIsLocked()) mexUnlock();
}

void bridge_host_method_108(SimBlock* block) { run_trapped(block, host_method_108_body); }

void bridge_set_work_widths(SimBlock* block) {
  dispatch_chart_method(block, kMethodSetWorkWidths, 1);
}

void bridge_start(SimBlock* block) { run_trapped(block, start_body); }

void bridge_process_parameters(SimBlock* block) {
  dispatch_chart_method(block, kMethodProcessParameters, 0);
}

void bridge_rtw(SimBlock* block) {
  sfrt_reset_error_state();
  ChartMethodTable* table = started_table(block, kMethodRTW);
  table->rtw(block);
}

void bridge_ext_mode_exec(SimBlock* block) { run_trapped(block, ext_mode_exec_body); }

void bridge_enable(SimBlock* block) { run_trapped(block, enable_body); }

void bridge_disable(SimBlock* block) { run_trapped(block, disable_body); }

mxArray* bridge_get_sim_state(SimBlock* block) {
  ChartMethodTable* table = started_table(block, kMethodGetSimState);
  return table->get_sim_state(block);
}

void bridge_set_sim_state(SimBlock* block, const mxArray* value) {
  ChartMethodTable* table = started_table(block, kMethodSetSimState);
  table->set_sim_state(block, value);
}
