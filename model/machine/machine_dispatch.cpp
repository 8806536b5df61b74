// Routing a method from the callback bridge to the chart that owns the block.
#include <cstring>

#include "model/chart/charts.h"
#include "model/machine/machine.h"

unsigned Varnholt_dispatch_by_machine_name(SimBlock* block, const char* machine_name,
                                           int chart_number, const char* specialization, int method,
                                           void* data) {
  if (std::strcmp(machine_name, kMachineName) != 0) return 0;
  return Varnholt_dispatch_by_chart(block, chart_number, specialization, method, data);
}

// Each chart has a single specialization, so the text is not needed to choose.
unsigned Varnholt_dispatch_by_chart(SimBlock* block, int chart_number,
                                    const char* /*specialization*/, int method, void* data) {
  return Varnholt_dispatch_by_chart(kChartDescriptions, block, chart_number, method, data);
}

unsigned Varnholt_dispatch_by_chart(ChartTable charts, SimBlock* block, int chart_number,
                                    int method, void* data) {
  if (chart_number < 1 || static_cast<std::size_t>(chart_number) > charts.size()) return 0;
  charts[static_cast<std::size_t>(chart_number - 1)]->entry.method_dispatcher(block, method, data);
  return 1;
}
