// The fmi2* entries of co-simulation. Steps are synchronous: nothing is ever
// pending, so the asynchronous calls are refused.
#include "fmu/component.h"
#include "fmu/fmi2_api.h"

using fmu::Call;
using fmu::Component;
using fmu::run_entry;

extern "C" {

// The array parameters are unnamed because nothing reads them. The body is empty, so no input
// derivative is kept, and the returned status rests on what run_entry makes of the component and
// the call kind.
fmi2Status fmi2SetRealInputDerivatives(fmi2Component c, const fmi2ValueReference[], size_t,
                                       const fmi2Integer[], const fmi2Real[]) {
  return run_entry(c, Call::kSetRealInputDerivatives, [](Component&) {});
}

fmi2Status fmi2GetRealOutputDerivatives(fmi2Component c, const fmi2ValueReference[], size_t,
                                        const fmi2Integer[], fmi2Real[]) {
  return run_entry(c, Call::kGetRealOutputDerivatives, [](Component&) {});
}

// The last flag is unnamed and has no effect on the step. Point and step size are captured by
// reference, which holds only as long as run_entry runs the body before it returns.
fmi2Status fmi2DoStep(fmi2Component c, fmi2Real currentCommunicationPoint,
                      fmi2Real communicationStepSize, fmi2Boolean) {
  return run_entry(c, Call::kDoStep, [&](Component& x) {
    x.instance->do_step(currentCommunicationPoint, communicationStepSize);
  });
}

fmi2Status fmi2CancelStep(fmi2Component c) {
  return run_entry(c, Call::kCancelStep, [](Component&) {});
}

// The result pointer is never written, so the importer's variable keeps whatever it held before
// the call.
fmi2Status fmi2GetStatus(fmi2Component c, const fmi2StatusKind, fmi2Status*) {
  return run_entry(c, Call::kGetStatus, [](Component&) {});
}

fmi2Status fmi2GetRealStatus(fmi2Component c, const fmi2StatusKind s, fmi2Real* value) {
  return run_entry(c, Call::kGetRealStatus, [&](Component& x) {
    // Kind and pointer are both tested before the write, so a refused call leaves the importer's
    // variable as it was.
    if (s != fmi2LastSuccessfulTime || !value)
      throw fmu::Refusal("the FMU answers fmi2LastSuccessfulTime only, into a non-null value");
    *value = x.instance->time();
  });
}

fmi2Status fmi2GetIntegerStatus(fmi2Component c, const fmi2StatusKind, fmi2Integer*) {
  return run_entry(c, Call::kGetIntegerStatus, [](Component&) {});
}

fmi2Status fmi2GetBooleanStatus(fmi2Component c, const fmi2StatusKind s, fmi2Boolean* value) {
  return run_entry(c, Call::kGetBooleanStatus, [&](Component&) {
    // The pointer is tested here, in the same condition as the kind, because the assignment below
    // dereferences it.
    if (s != fmi2Terminated || !value)
      throw fmu::Refusal("the FMU answers fmi2Terminated only, into a non-null value");
    *value = fmi2False;  // the FMU never asks the importer to stop
  });
}

fmi2Status fmi2GetStringStatus(fmi2Component c, const fmi2StatusKind, fmi2String*) {
  return run_entry(c, Call::kGetStringStatus, [](Component&) {});
}

}  // extern "C"
