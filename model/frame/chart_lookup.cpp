// Finding a block's chart through MATLAB ("sfprivate") and running a method on
// it through the machine, for the methods that come before the chart has a
// method table: set work widths, start and process parameters.
#include <cstring>

#include "host/runtime/mex.h"
#include "host/runtime/sfrt.h"
#include "model/frame/callback_bridge.h"
#include "model/machine/machine.h"
#include "model/shared/number_conversion.h"

namespace {

constexpr char kChartNotPresent[] =
    "The chart name %s is not present in the compiled state machine. Cannot continue "
    "simulation.";
constexpr char kChartNotPresentCut[] =
    "The chart name ...%s is not present in the compiled state machine. Cannot continue "
    "simulation.";
constexpr std::size_t kChartNameLimit = 900;  // longer names are cut to their last 900 characters
constexpr std::size_t kMachineNameSize = 1000;
// The chart's own specialization is 22 characters; the text is handed on only.
constexpr std::size_t kSpecializationSize = 128;

// Copies the text of `array` (empty when there is none) into `buffer`.
void copy_text(const mxArray* array, char* buffer, std::size_t size) {
  buffer[0] = '\0';
  if (array == nullptr) return;
  char* text = mxArrayToString(array);
  if (text == nullptr) return;
  std::strncpy(buffer, text, size - 1);
  buffer[size - 1] = '\0';
  mxFree(text);
}

// Raises again the MATLAB error the runtime's trapped call caught, with its
// identifier (when it had one) and its text as MATLAB raised them. The text is
// MATLAB's, not a format: it goes in as the argument of "%s".
[[noreturn]] void reraise_matlab_error() {
  const char* identifier = sfrt_matlab_error_identifier();
  if (identifier[0] != '\0') mexErrMsgIdAndTxt(identifier, "%s", sfrt_matlab_error_message());
  mexErrMsgTxt(sfrt_matlab_error_message());
}

// Calls "sfprivate" and destroys the arguments. A failure of the MATLAB
// function ends the call as that MATLAB error, identifier and text as MATLAB
// raised it, past every trap; the call is made through the runtime's trapped
// call only so that the arguments are destroyed before that error leaves.
void call_sfprivate(int nlhs, mxArray* results[], int nrhs, mxArray* args[]) {
  const int failed = sfrt_call_matlab(nlhs, results, nrhs, args, "sfprivate");
  for (int i = 0; i < nrhs; ++i) mxDestroyArray(args[i]);
  if (failed == 0) return;
  for (int i = 0; i < nlhs; ++i) {
    mxDestroyArray(results[i]);
    results[i] = nullptr;
  }
  reraise_matlab_error();
}

// The block's specialization text, as the tools know it.
void block_specialization(SimBlock* block, int flag, char (&specialization)[kSpecializationSize]) {
  mxArray* args[3] = {mxCreateString("get_sfun_block_specialization"),
                      mxCreateDoubleScalar(ssGetBlockHandle(block)), mxCreateDoubleScalar(flag)};
  mxArray* result = nullptr;
  call_sfprivate(1, &result, 3, args);
  copy_text(result, specialization, sizeof specialization);
  mxDestroyArray(result);
}

// The block's machine name and chart number.
int block_machine_and_chart(SimBlock* block, char (&machine_name)[kMachineNameSize]) {
  mxArray* args[2] = {mxCreateString("get_machine_and_chart_file_number"),
                      mxCreateDoubleScalar(ssGetBlockHandle(block))};
  mxArray* results[2] = {nullptr, nullptr};
  call_sfprivate(2, results, 2, args);
  machine_name[0] = '\0';
  if (results[0] != nullptr) mxGetString_730(results[0], machine_name, sizeof machine_name);
  machine_name[kMachineNameSize - 1] = '\0';
  const int chart_number = results[1] == nullptr ? 0 : truncated_int(mxGetScalar(results[1]));
  for (mxArray* result : results) mxDestroyArray(result);
  return chart_number;
}

[[noreturn]] void raise_chart_not_present(SimBlock* block) {
  const char* path = ssGetPath(block);
  const char* slash = path == nullptr ? nullptr : std::strchr(path, '/');
  const char* name = slash == nullptr ? "" : slash + 1;
  const std::size_t length = std::strlen(name);
  if (length >= kChartNameLimit) {
    sfrt_raise_error(kChartNotPresentCut, name + (length - kChartNameLimit));
  }
  sfrt_raise_error(kChartNotPresent, name);
}

}  // namespace

void dispatch_chart_method(SimBlock* block, int method, int specialization_flag) {
  char specialization[kSpecializationSize];
  block_specialization(block, specialization_flag, specialization);
  char machine_name[kMachineNameSize];
  const int chart_number = block_machine_and_chart(block, machine_name);
  if (Varnholt_dispatch_by_machine_name(block, machine_name, chart_number, specialization, method,
                                        nullptr) == 0) {
    raise_chart_not_present(block);
  }
}
