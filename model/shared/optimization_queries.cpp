// The optimization queries of the Stateflow tools ("sf" "Private"
// "rtw_optimization_info") and the port marking made from their answers.
#include "host/runtime/sfrt.h"
#include "model/shared/codegen_services.h"
#include "model/shared/number_conversion.h"

namespace {

// Asks the "sf" function for one chart property at a time and turns the answer into an int, an
// array handed to the caller, or flags on the block's ports. The queries all go through run_query,
// which builds and frees the argument arrays; port_answer adds the length check that both
// port-marking functions share. Nothing is kept between calls. A failed call raises an error,
// whereas a null answer is accepted and means 0, no marking or a null result.
constexpr char kUintQueryFailed[] =
    "Stateflow Internal Error: \nInternal error calling rtw_optimization info.\n";
// The same text for every property, as the tools have always reported it.
constexpr char kUintQueryEmpty[] =
    "Stateflow Internal Error: \nrtw_optimization info did not return a valid chart_inlinable "
    "property\n";
constexpr char kQueryFailed[] =
    "Stateflow Internal Error: \nError calling rtw_optimization info.\nPlease regenerate code "
    "to fix this problem.\n";
constexpr char kOutputCountMismatch[] =
    "Stateflow Internal Error: \nNumber of output data returned by rtw_optimization info = "
    "%d\nNumber of output data expected by Sfunction = %d\n Please regenerate code to fix this "
    "problem.\n";
constexpr char kInputCountMismatch[] =
    "Stateflow Internal Error: \nNumber of input data returned by rtw_optimization info = "
    "%d\nNumber of input data expected by Sfunction = %d\n";

// One query; gives true when the MATLAB call failed. The result may be null.
bool run_query(const char* specialization, mxArray* info, int chart_number, const char* property,
               mxArray** result) {
  mxArray* specialization_arg = mxCreateString(specialization);
  mxArray* chart_arg = mxCreateDoubleScalar(chart_number);
  mxArray* private_arg = mxCreateString("Private");
  mxArray* command_arg = mxCreateString("rtw_optimization_info");
  mxArray* property_arg = mxCreateString(property);
  // The arguments are positional: info and the chart number go before the specialization, unlike
  // in this function's own parameter list.
  mxArray* args[6] = {private_arg, command_arg, info, chart_arg, specialization_arg, property_arg};
  *result = nullptr;
  const int failed = sfrt_call_matlab(1, result, 6, args, "sf");
  // Five of the six arguments are freed; info is left out because it belongs to the caller, who
  // passes it to further queries.
  mxDestroyArray(private_arg);
  mxDestroyArray(command_arg);
  mxDestroyArray(chart_arg);
  mxDestroyArray(specialization_arg);
  mxDestroyArray(property_arg);
  if (failed) {
    mxDestroyArray(*result);
    *result = nullptr;
  }
  return failed != 0;
}

// The answer for a list of ports, or null when there is nothing to mark.
// Raises when the call fails or the answer's length is not the expected one;
// the answer is destroyed first.
mxArray* port_answer(const char* specialization, mxArray* info, int chart_number,
                     const char* property, int expected, const char* count_mismatch) {
  mxArray* answer = nullptr;
  if (run_query(specialization, info, chart_number, property, &answer)) {
    sfrt_raise_error(kQueryFailed);
  }
  if (answer == nullptr) return nullptr;
  const int count = static_cast<int>(mxGetNumberOfElements(answer));
  // An empty answer counts as no answer and never reaches the length check: with 3 ports expected,
  // 0 elements mark nothing, while 2 elements raise the mismatch error.
  if (count == 0) {
    mxDestroyArray(answer);
    return nullptr;
  }
  if (count != expected) {
    mxDestroyArray(answer);
    sfrt_raise_error(count_mismatch, count, expected);
  }
  return answer;
}

bool element_set(const mxArray* answer, int j) {
  // Truncation comes before the test, so 0.5 and NaN count as not set, while 1 and -1 count as
  // set.
  return truncated_int(numeric_element(answer, static_cast<std::size_t>(j))) != 0;
}

}  // namespace

int rtw_info_uint_property(SimBlock* /*block*/, const char* specialization, mxArray* info,
                           int chart_number, const char* property) {
  mxArray* answer = nullptr;
  if (run_query(specialization, info, chart_number, property, &answer)) {
    sfrt_raise_error(kUintQueryFailed);
  }
  if (answer == nullptr) return 0;
  // Unlike in port_answer, an empty array is an error here, because there is no first element for
  // mxGetScalar to read.
  if (mxGetNumberOfElements(answer) == 0) {
    mxDestroyArray(answer);
    sfrt_raise_error(kUintQueryEmpty);
  }
  const int value = truncated_int(mxGetScalar(answer));
  mxDestroyArray(answer);
  return value;
}

int rtw_info_chart_inlinable(SimBlock* block, const char* specialization, mxArray* info,
                             int chart_number) {
  return rtw_info_uint_property(block, specialization, info, chart_number, "chart_inlinable");
}

void rtw_mark_reusable_outputs(SimBlock* block, const char* specialization, mxArray* info,
                               int chart_number, int expected_outputs) {
  mxArray* answer = port_answer(specialization, info, chart_number, "reusable_outputs",
                                expected_outputs, kOutputCountMismatch);
  if (answer == nullptr) return;
  // Output port 0 is no data port of the chart: element j is port j + 1.
  for (int j = 0; j < expected_outputs; ++j) {
    // A port is touched only when its element is set: the answer [1 0 1] marks ports 1 and 3 and
    // leaves port 2 as it was.
    if (element_set(answer, j)) ssSetOutputPortReusable(block, j + 1, true);
  }
  mxDestroyArray(answer);
}

void rtw_mark_expressionable_inputs(SimBlock* block, const char* specialization, mxArray* info,
                                    int chart_number, int expected_inputs) {
  mxArray* answer = port_answer(specialization, info, chart_number, "expressionable_inputs",
                                expected_inputs, kInputCountMismatch);
  if (answer == nullptr) return;
  for (int j = 0; j < expected_inputs; ++j) {
    // Inputs need no offset, and the flag is written either way, so a 0 also clears an earlier
    // mark.
    ssSetInputPortExpressionable(block, j, element_set(answer, j));
  }
  mxDestroyArray(answer);
}

mxArray* rtw_info_array_property(SimBlock* block, const char* specialization, mxArray* info,
                                 int chart_number, const char* property) {
  // A null block alone is enough to drop the specialization; the block has no other use here. It
  // also means run_query gets no null text to build a string from.
  const char* text = (block == nullptr || specialization == nullptr) ? "" : specialization;
  mxArray* answer = nullptr;
  if (run_query(text, info, chart_number, property, &answer)) sfrt_raise_error(kQueryFailed);
  // The caller owns the array and must destroy it. It may be null or empty, as neither is checked
  // here.
  return answer;
}
