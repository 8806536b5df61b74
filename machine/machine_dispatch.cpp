// Routing a method from the callback bridge to the chart that owns the block.
#include <cstring>

#include "chart/chart_entry_points.h"
#include "machine/machine.h"

namespace {

using ChartMethodDispatcher = void (*)(SimBlock* block, int method, void* data);

// By chart number, from 1.
constexpr ChartMethodDispatcher kChartDispatchers[] = {
    c1_Varnholt_method_dispatcher,
    c2_Varnholt_method_dispatcher,
    c3_Varnholt_method_dispatcher,
};
constexpr int kChartCount = sizeof kChartDispatchers / sizeof kChartDispatchers[0];

}  // namespace

unsigned Varnholt_dispatch_by_machine_name(SimBlock* block, const char* machine_name,
                                           int chart_number, const char* specialization,
                                           int method, void* data) {
  if (std::strcmp(machine_name, kMachineName) != 0) return 0;
  return Varnholt_dispatch_by_chart(block, chart_number, specialization, method, data);
}

// Each chart has a single specialization, so the text is not needed to choose.
unsigned Varnholt_dispatch_by_chart(SimBlock* block, int chart_number,
                                    const char* /*specialization*/, int method, void* data) {
  if (chart_number < 1 || chart_number > kChartCount) return 0;
  kChartDispatchers[chart_number - 1](block, method, data);
  return 1;
}
