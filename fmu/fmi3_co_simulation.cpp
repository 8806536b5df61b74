// fmi3DoStep: the 2.0 face's step (any communication step, in whole steps of
// h and a shortened last one), with 3.0's results: the FMU has no events,
// never asks to stop and never returns early, so a step that succeeds ends
// at tc + hc.
#include "fmu/fmi3_face.h"

using fmu::Call;
using fmu::Component;
using fmu::run_entry3;

extern "C" {

fmi3Status fmi3DoStep(fmi3Instance c, fmi3Float64 currentCommunicationPoint,
                      fmi3Float64 communicationStepSize, fmi3Boolean,
                      fmi3Boolean* eventHandlingNeeded, fmi3Boolean* terminateSimulation,
                      fmi3Boolean* earlyReturn, fmi3Float64* lastSuccessfulTime) {
  return run_entry3(c, Call::kDoStep, [&](Component& x) {
    if (!eventHandlingNeeded || !terminateSimulation || !earlyReturn || !lastSuccessfulTime)
      throw fmu::Refusal("a result pointer is null");
    x.instance->do_step(currentCommunicationPoint, communicationStepSize);
    *eventHandlingNeeded = false;
    *terminateSimulation = false;
    *earlyReturn = false;
    *lastSuccessfulTime = x.instance->time();
  });
}

}  // extern "C"
