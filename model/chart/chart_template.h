// The chart template: the one implementation of every chart-level operation,
// and the thin per-chart entry points instantiated from it.
#pragma once

#include "model/shared/chart_description.h"
#include "model/shared/chart_instance.h"

// --- the generic operations, each given the chart's values ---
void chart_method_dispatcher(const ChartDescription& chart, SimBlock* block, int method);
void chart_set_work_widths(const ChartDescription& chart, SimBlock* block);
void chart_start(const ChartDescription& chart, SimBlock* block);
void chart_process_parameters(SimBlock* block);
void chart_initialize(ChartInstance* instance);
void chart_enable(ChartInstance* instance);
void chart_disable(ChartInstance* instance);
void chart_terminate(ChartInstance* instance);
void chart_rtw(SimBlock* block);
void chart_gateway(ChartInstance* instance);
void chart_debug_initialization(const ChartDescription& chart, SimBlock* block, int full);

// --- the per-chart entry points ---
// Each chart's operations exist as functions of their own (so the method table
// and the machine's dispatch reach chart N's own start and not a shared one);
// each forwards to the generic operation with its chart's values. A chart's
// description holds them (ChartDescription::entry).
template <const ChartDescription& Chart>
struct ChartTemplate {
  static void method_dispatcher(SimBlock* block, int method, void* /*data*/) {
    chart_method_dispatcher(Chart, block, method);
  }
  static void set_work_widths(SimBlock* block) { chart_set_work_widths(Chart, block); }
  static void start(SimBlock* block) { chart_start(Chart, block); }
  static void process_parameters(SimBlock* block) { chart_process_parameters(block); }
  static void initialize(ChartInstance* instance) { chart_initialize(instance); }
  static void enable(ChartInstance* instance) { chart_enable(instance); }
  static void disable(ChartInstance* instance) { chart_disable(instance); }
  static void terminate(ChartInstance* instance) { chart_terminate(instance); }
  static void rtw(SimBlock* block) { chart_rtw(block); }
  static void gateway(ChartInstance* instance) { chart_gateway(instance); }

  static constexpr ChartEntryPoints entry_points{
      &method_dispatcher, &gateway, &initialize,      &terminate, &enable,
      &disable,           &rtw,     &set_work_widths, &start,     &process_parameters};
};
