// The fmi2* entries of model exchange. The FMU has no events: event mode
// asks for nothing, and no step ever needs one.
#include "fmu/component.h"
#include "fmu/fmi2_api.h"

using fmu::Call;
using fmu::Component;
using fmu::run_entry;

extern "C" {

// The mode change is made by the instance, so a later call meets the new mode there and not in
// anything kept by this entry.
fmi2Status fmi2EnterEventMode(fmi2Component c) {
  return run_entry(c, Call::kEnterEventMode, [](Component& x) { x.instance->enter_event_mode(); });
}

// The record is assigned whole, so nothing the importer left in it survives. The first five fields
// are flags; the closing 0.0 is the next event time, which means nothing while the flag before it
// is false.
fmi2Status fmi2NewDiscreteStates(fmi2Component c, fmi2EventInfo* eventInfo) {
  return run_entry(c, Call::kNewDiscreteStates, [&](Component&) {
    if (!eventInfo) throw fmu::Refusal("the event info record is null");
    *eventInfo = fmi2EventInfo{fmi2False, fmi2False, fmi2False, fmi2False, fmi2False, 0.0};
  });
}

fmi2Status fmi2EnterContinuousTimeMode(fmi2Component c) {
  return run_entry(c, Call::kEnterContinuousTimeMode,
                   [](Component& x) { x.instance->enter_continuous_time_mode(); });
}

fmi2Status fmi2CompletedIntegratorStep(fmi2Component c, fmi2Boolean, fmi2Boolean* enterEventMode,
                                       fmi2Boolean* terminateSimulation) {
  return run_entry(c, Call::kCompletedIntegratorStep, [&](Component&) {
    // Both pointers are tested before either is written, so a refusal never leaves one result set
    // and the other stale.
    if (!enterEventMode || !terminateSimulation) throw fmu::Refusal("a result pointer is null");
    *enterEventMode = fmi2False;
    *terminateSimulation = fmi2False;
  });
}

fmi2Status fmi2SetTime(fmi2Component c, fmi2Real time) {
  return run_entry(c, Call::kSetTime, [&](Component& x) { x.instance->set_time(time); });
}

fmi2Status fmi2SetContinuousStates(fmi2Component c, const fmi2Real x[], size_t nx) {
  // The component is called y here because x is already the array of states.
  return run_entry(c, Call::kSetContinuousStates,
                   [&](Component& y) { y.instance->set_states(x, nx); });
}

fmi2Status fmi2GetDerivatives(fmi2Component c, fmi2Real derivatives[], size_t nx) {
  return run_entry(c, Call::kGetDerivatives,
                   [&](Component& x) { x.instance->get_derivatives(derivatives, nx); });
}

// With ni 0 the call passes and the array is not looked at, so its pointer does not matter. With
// ni 2 the refusal's message ends in "not 2".
fmi2Status fmi2GetEventIndicators(fmi2Component c, fmi2Real[], size_t ni) {
  return run_entry(c, Call::kGetEventIndicators, [&](Component&) {
    if (ni != 0) throw fmu::Refusal("the FMU has no event indicators, not " + std::to_string(ni));
  });
}

fmi2Status fmi2GetContinuousStates(fmi2Component c, fmi2Real x[], size_t nx) {
  return run_entry(c, Call::kGetContinuousStates,
                   [&](Component& y) { y.instance->get_states(x, nx); });
}

fmi2Status fmi2GetNominalsOfContinuousStates(fmi2Component c, fmi2Real x_nominal[], size_t nx) {
  return run_entry(c, Call::kGetNominalsOfContinuousStates, [&](Component&) {
    // This check has to come before the loop, which writes nx elements through the pointer without
    // testing either again.
    fmu::require_state_array(x_nominal, nx, fmu::kStatesWhat);
    for (size_t i = 0; i < nx; ++i) x_nominal[i] = 1.0;  // radians
  });
}

}  // extern "C"
