// The chart template's set-work-widths method: how the block may be compiled
// (code generation and external mode only) and the chart's checksum words.
#include "model/chart/chart_template.h"
#include "model/shared/codegen_services.h"
#include "model/shared/optimization_info.h"
#include "model/shared/simulation_mode.h"

namespace {

// Host requests and record bits whose meaning is the host's.
constexpr int kRequestInlinable = 31;
// Two requests whose meaning is the host's, made one after the other with 1
// while code is generated; named by their codes.
constexpr int kRequestCodeGeneration92 = 92;
constexpr int kRequestCodeGeneration93 = 93;
constexpr int kRequestGatewayNotInlinable = 98;
constexpr int kRequestExtension = 197;
constexpr uint32_t kFlagRtwCg = 1u << 8;
constexpr uint32_t kFlagSetByChart = 1u << 10;
constexpr uint32_t kFlagNotInlinable = 1u << 14;
constexpr uint32_t kOptionSetByChart = 1u << 29;
constexpr uint32_t kInputFieldMask = 0x6;  // bits 1 and 2 of input port 0's attribute word
constexpr uint32_t kInputFieldValue = 0x2;

void request(SimBlock* block, int code, int value, void* pointer = nullptr) {
  if (ssHasHostRequest(block)) ssCallHostRequest(block, code, value, pointer);
}

void set_flag(SimBlock* block, uint32_t bit, bool on) {
  const uint32_t flags = ssGetFlags(block);
  ssSetFlags(block, on ? (flags | bit) : (flags & ~bit));
}

void declare_compilation(const ChartDescription& chart, SimBlock* block) {
  mxArray* info = Varnholt_optimization_info();
  const char* specialization = chart.specialization;
  const int number = chart.number;

  const int inlinable = rtw_info_chart_inlinable(block, specialization, info, number);
  request(block, kRequestInlinable, inlinable);
  const int rtwcg = rtw_info_uint_property(block, specialization, info, number, "RTWCG");
  set_flag(block, kFlagRtwCg, (rtwcg & 1) != 0);
  request(block, kRequestCodeGeneration92, 1);
  request(block, kRequestCodeGeneration93, 1);
  // The property is asked for only when it can be handed on.
  if (ssHasHostRequest(block)) {
    request(block, kRequestGatewayNotInlinable,
            rtw_info_uint_property(block, specialization, info, number,
                                   "gatewayCannotBeInlinedMultipleTimes"));
  }
  if (inlinable != 0) {
    const uint32_t word = ssGetInputPortAttributes(block, 0);
    ssSetInputPortAttributes(block, 0, (word & ~kInputFieldMask) | kInputFieldValue);
    rtw_mark_expressionable_inputs(block, specialization, info, number, chart.input_count);
    rtw_mark_reusable_outputs(block, specialization, info, number, chart.output_count);
  }
  rtw_register_work_records(block, specialization, info, number);
  set_flag(block, kFlagNotInlinable, inlinable == 0);
}

}  // namespace

void chart_set_work_widths(const ChartDescription& chart, SimBlock* block) {
  if (block_generates_code(block) || block_in_external_mode(block)) {
    declare_compilation(chart, block);
  }
  ssSetOptions(block, ssGetOptions(block) | kOptionSetByChart);
  for (int i = 0; i < 4; ++i) ssSetChecksumVal(block, i, chart.checksum[i]);
  ssSetMethod(block, kMethodDerivatives, nullptr);  // the host never asks for derivatives
  set_flag(block, kFlagSetByChart, true);
  if (ssHasExtension(block)) {
    unsigned char one = 1;
    request(block, kRequestExtension, 0, &one);
  }
}
