// The host's names of its run-time methods, by method code.
#include "model/frame/host_method_names.h"

#include "host/runtime/simblock.h"

namespace {

struct MethodName {
  int code;
  const char* name;
};
// The two sim state methods get no slot from install_bridge_callbacks, yet need names here:
// started_table passes the looked-up name straight to a "%s" message. The names are literals, so
// callers may keep the pointer and must not free it.
constexpr MethodName kMethodNames[] = {
    {kMethodInitializeSampleTimes, "mdlInitializeSampleTimes"},
    {kMethodInitializeConditions, "mdlInitializeConditions"},
    {kMethodOutputs, "mdlOutputs"},
    {kMethodDerivatives, "mdlDerivatives"},
    {kMethodTerminate, "mdlTerminate"},
    {kMethodHost108, "host method 108"},
    {kMethodSetWorkWidths, "mdlSetWorkWidths"},
    {kMethodStart, "mdlStart"},
    {kMethodProcessParameters, "mdlProcessParameters"},
    {kMethodRTW, "mdlRTW"},
    {kMethodExtModeExec, "mdlExtModeExec"},
    {kMethodEnable, "mdlEnable"},
    {kMethodDisable, "mdlDisable"},
    {kMethodGetSimState, "mdlGetSimState"},
    {kMethodSetSimState, "mdlSetSimState"},
};

}  // namespace

const char* host_method_name(int code) {
  for (const MethodName& entry : kMethodNames) {
    if (entry.code == code) return entry.name;
  }
  // For code 103, which has no entry, refuse_unexpected_call sees null and prints the number.
  return nullptr;
}
