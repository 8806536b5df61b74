// The fmi3* entries of model exchange: three continuous states (q), no event
// indicators, no discrete states. What 2.0 has too is the 2.0 entry, under
// the 3.0 table's rows.
#include "fmu/fmi3_face.h"

using fmu::Call;
using fmu::Component;
using fmu::fmi3_status;
using fmu::run_entry3;

extern "C" {

// Allowed only from mode E, and the way out of it; fmi3EnterEventMode leads back from C.
fmi3Status fmi3EnterContinuousTimeMode(fmi3Instance c) {
  return fmi3_status(fmi2EnterContinuousTimeMode(c));
}

// The unnamed flag tells whether the importer may still restore an earlier state; nothing is kept
// between steps here, so it changes nothing.
fmi3Status fmi3CompletedIntegratorStep(fmi3Instance c, fmi3Boolean, fmi3Boolean* enterEventMode,
                                       fmi3Boolean* terminateSimulation) {
  return run_entry3(c, Call::kCompletedIntegratorStep, [&](Component&) {
    // Both pointers are tested before either is written, so a refused call leaves the caller's
    // flags as they were.
    if (!enterEventMode || !terminateSimulation) throw fmu::Refusal("a result pointer is null");
    *enterEventMode = false;
    *terminateSimulation = false;
  });
}

// With no discrete states one call settles an event: the first answer already says that no further
// update is needed, and an importer's loop ends after one pass.
fmi3Status fmi3UpdateDiscreteStates(fmi3Instance c, fmi3Boolean* discreteStatesNeedUpdate,
                                    fmi3Boolean* terminateSimulation,
                                    fmi3Boolean* nominalsOfContinuousStatesChanged,
                                    fmi3Boolean* valuesOfContinuousStatesChanged,
                                    fmi3Boolean* nextEventTimeDefined, fmi3Float64* nextEventTime) {
  return run_entry3(c, Call::kUpdateDiscreteStates, [&](Component&) {
    // All six results are required, even those that an importer may not care about, and none is
    // written if one is missing.
    if (!discreteStatesNeedUpdate || !terminateSimulation || !nominalsOfContinuousStatesChanged ||
        !valuesOfContinuousStatesChanged || !nextEventTimeDefined || !nextEventTime)
      throw fmu::Refusal("a result pointer is null");
    *discreteStatesNeedUpdate = false;
    *terminateSimulation = false;
    *nominalsOfContinuousStatesChanged = false;
    *valuesOfContinuousStatesChanged = false;
    *nextEventTimeDefined = false;
    *nextEventTime = 0.0;
  });
}

fmi3Status fmi3SetTime(fmi3Instance c, fmi3Float64 time) {
  return fmi3_status(fmi2SetTime(c, time));
}

// nx goes on as given; the count that belongs here is the 3 that fmi3GetNumberOfContinuousStates
// reports.
fmi3Status fmi3SetContinuousStates(fmi3Instance c, const fmi3Float64 x[], size_t nx) {
  return fmi3_status(fmi2SetContinuousStates(c, x, nx));
}

// The 2.0 name is shorter, and the row is kGetDerivatives; messages still show the 3.0 name, which
// the table supplies.
fmi3Status fmi3GetContinuousStateDerivatives(fmi3Instance c, fmi3Float64 derivatives[], size_t nx) {
  return fmi3_status(fmi2GetDerivatives(c, derivatives, nx));
}

fmi3Status fmi3GetEventIndicators(fmi3Instance c, fmi3Float64 eventIndicators[], size_t ni) {
  return fmi3_status(fmi2GetEventIndicators(c, eventIndicators, ni));
}

fmi3Status fmi3GetContinuousStates(fmi3Instance c, fmi3Float64 x[], size_t nx) {
  return fmi3_status(fmi2GetContinuousStates(c, x, nx));
}

// Unlike the states themselves, the nominals may be read in any mode, so an importer can set its
// tolerances early.
fmi3Status fmi3GetNominalsOfContinuousStates(fmi3Instance c, fmi3Float64 nominals[], size_t nx) {
  return fmi3_status(fmi2GetNominalsOfContinuousStates(c, nominals, nx));
}

// 2.0 has no such call, so the body is here and not in a 2.0 entry. The answer is constant, which
// is why the row allows every mode.
fmi3Status fmi3GetNumberOfEventIndicators(fmi3Instance c, size_t* n) {
  return run_entry3(c, Call::kGetNumberOfEventIndicators, [&](Component&) {
    if (!n) throw fmu::Refusal("the count pointer is null");
    *n = 0;
  });
}

fmi3Status fmi3GetNumberOfContinuousStates(fmi3Instance c, size_t* n) {
  return run_entry3(c, Call::kGetNumberOfContinuousStates, [&](Component&) {
    // Must stay in step with the number of states that the core reads and writes, since importers
    // size their arrays by this answer.
    if (!n) throw fmu::Refusal("the count pointer is null");
    *n = 3;  // q[1..3]
  });
}

}  // extern "C"
