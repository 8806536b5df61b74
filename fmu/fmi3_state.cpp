// The fmi3* entries of the FMU state: the 2.0 face's, under the 3.0 table's
// rows. A state is the same bytes in both faces (its instance's GUID, which
// the 3.0 description calls the instantiation token, among them).
#include "fmu/fmi3_face.h"

using fmu::fmi3_status;

extern "C" {

fmi3Status fmi3GetFMUState(fmi3Instance c, fmi3FMUState* state) {
  return fmi3_status(fmi2GetFMUstate(c, state));
}
fmi3Status fmi3SetFMUState(fmi3Instance c, fmi3FMUState state) {
  return fmi3_status(fmi2SetFMUstate(c, state));
}
fmi3Status fmi3FreeFMUState(fmi3Instance c, fmi3FMUState* state) {
  return fmi3_status(fmi2FreeFMUstate(c, state));
}

fmi3Status fmi3SerializedFMUStateSize(fmi3Instance c, fmi3FMUState state, size_t* size) {
  return fmi3_status(fmi2SerializedFMUstateSize(c, state, size));
}

fmi3Status fmi3SerializeFMUState(fmi3Instance c, fmi3FMUState state, fmi3Byte serializedState[],
                                 size_t size) {
  return fmi3_status(
      fmi2SerializeFMUstate(c, state, reinterpret_cast<fmi2Byte*>(serializedState), size));
}

fmi3Status fmi3DeserializeFMUState(fmi3Instance c, const fmi3Byte serializedState[], size_t size,
                                   fmi3FMUState* state) {
  return fmi3_status(
      fmi2DeSerializeFMUstate(c, reinterpret_cast<const fmi2Byte*>(serializedState), size, state));
}

}  // extern "C"
