// The debugger's command handler: command calls whose first argument is the
// text "sf_debug_api". The commands, each giving one double:
//   "sf_debug_api", "machines"                  machines registered and not terminated
//   "sf_debug_api", "charts"                    charts registered
//   "sf_debug_api", "instances"                 chart instances registered
//   "sf_debug_api", "line_count", file, line    how often line `line` of chart file
//                                               number `file` was reached
// Any other call is not the debugger's (0). A call of the debugger's with an
// unknown or malformed command is a MATLAB error that names it.
#include <algorithm>
#include <cstring>
#include <string>

#include "host/runtime/debugger_state.h"
#include "host/runtime/mex.h"

namespace {

using namespace host::debugger_internal;

constexpr char kCommandName[] = "sf_debug_api";
constexpr char kBadCommandId[] = "Varnholt:sf_debug_api:badCommand";
constexpr char kKnownCommands[] = "machines, charts, instances, line_count";

bool text_equals(const mxArray* a, const char* text) {
  char buffer[64];
  if (a == nullptr || !mxIsChar(a) || mxGetString_730(a, buffer, sizeof buffer) != 0) return false;
  buffer[sizeof buffer - 1] = '\0';
  return std::strcmp(buffer, text) == 0;
}

[[noreturn]] void refuse(const std::string& what) {
  const std::string text = "sf_debug_api: " + what + " (commands: " + kKnownCommands + ").";
  mexErrMsgIdAndTxt(kBadCommandId, "%s", text.c_str());
}

bool is_real_scalar(const mxArray* a) {
  return a != nullptr && mxIsNumeric(a) && !mxIsComplex(a) && mxGetNumberOfElements(a) == 1;
}

double answer(int nrhs, const mxArray* prhs[]) {
  const State& s = state();
  if (nrhs < 2) refuse("no command given");
  if (nrhs == 2 && text_equals(prhs[1], "machines")) {
    return double(std::count_if(s.machines.begin(), s.machines.end(),
                                [](const host::MachineRecord& m) { return !m.terminated; }));
  }
  if (nrhs == 2 && text_equals(prhs[1], "charts")) return double(s.charts.size());
  if (nrhs == 2 && text_equals(prhs[1], "instances")) return double(s.instances.size());
  if (text_equals(prhs[1], "line_count")) {
    if (nrhs != 4 || !is_real_scalar(prhs[2]) || !is_real_scalar(prhs[3])) {
      refuse("line_count takes a chart file number and a line number");
    }
    return double(line_count(int(mxGetScalar(prhs[2])), int(mxGetScalar(prhs[3]))));
  }
  refuse("unknown or malformed command");
}

}  // namespace

extern "C" unsigned sfrt_debug_api_command(int nlhs, mxArray* plhs[], int nrhs,
                                           const mxArray* prhs[]) {
  if (nrhs < 1 || prhs == nullptr || !text_equals(prhs[0], kCommandName)) return 0;
  if (nlhs > 1) refuse("every command gives one result");
  const double value = answer(nrhs, prhs);
  // A command call always has one result slot, as "ans" when nlhs is 0.
  if (plhs != nullptr) plhs[0] = mxCreateDoubleScalar(value);
  return 1;
}
