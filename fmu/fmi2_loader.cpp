// The 44 fmi2* functions of Varnholt.so, the FMU's loader: instantiate and free
// take and give back a copy of the instance library; every other entry is
// that copy's, called with the instance's component there (the forwarders
// of the loaders' table).
#include "fmu/fmi2_api.h"
#include "fmu/loader_components.h"
#include "fmu/loader_table.h"

extern "C" {

const char* fmi2GetTypesPlatform(void) { return "default"; }
const char* fmi2GetVersion(void) { return "2.0"; }

fmi2Component fmi2Instantiate(fmi2String instanceName, fmi2Type fmuType, fmi2String fmuGUID,
                              fmi2String fmuResourceLocation,
                              const fmi2CallbackFunctions* functions, fmi2Boolean visible,
                              fmi2Boolean loggingOn) {
  return fmu::instantiate_in_copy(instanceName, fmuType, fmuGUID, fmuResourceLocation, functions,
                                  visible, loggingOn);
}

void fmi2FreeInstance(fmi2Component c) { fmu::free_in_copy(c); }

VARNHOLT_FMI2_FUNCTIONS(VARNHOLT_NOT_FORWARDED, VARNHOLT_FORWARDER)

}  // extern "C"
