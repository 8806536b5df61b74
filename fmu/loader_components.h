// What an fmi2Component of the loader (Varnholt.so) points to: the copy of the
// instance library the instance lives in and the instance's component there.
// Every entry of an instance is that copy's entry, called with that component.
#pragma once

#include <functional>

#include "fmu/fmi2_api.h"
#include "fmu/fmi3_api.h"
#include "fmu/instance_copies.h"

namespace fmu {

struct LoaderComponent {
  InstanceCopy* copy;
  fmi2Component inner;
};

// Takes a copy for the instance, instantiates it there and logs (category
// logEvents, with logging on) which copy it got; null after logging why.
fmi2Component instantiate_in_copy(fmi2String name, fmi2Type type, fmi2String guid,
                                  fmi2String resource_location,
                                  const fmi2CallbackFunctions* callbacks, fmi2Boolean visible,
                                  fmi2Boolean logging_on);
void free_in_copy(fmi2Component c);

// The live component `c` is (null when it is none of ours).
const LoaderComponent* live_component(fmi2Component c);

// The 3.0 loader's: `instantiate` makes the instance in the copy taken for
// it (null when the copy refused, having said why); `call` names the entry
// in the messages.
fmi3Instance instantiate_in_copy3(
    const char* call, fmi3InstanceEnvironment environment, fmi3LogMessageCallback log_message,
    fmi3Boolean logging_on,
    const std::function<fmi3Instance(const InstanceLibraryApi3&)>& instantiate);
void free_in_copy3(fmi3Instance c);

// The instance library's functions of a face, in a copy: the 2.0 face's
// entries are the copy's `api`, the 3.0 face's its `api3`.
template <class Status>
struct CopyApi;
template <>
struct CopyApi<fmi2Status> {
  using Type = InstanceLibraryApi;
  static const Type& of(const InstanceCopy& copy) { return copy.api; }
  static constexpr fmi2Status kError = fmi2Error;
};
template <>
struct CopyApi<fmi3Status> {
  using Type = InstanceLibraryApi3;
  static const Type& of(const InstanceCopy& copy) { return copy.api3; }
  static constexpr fmi3Status kError = fmi3Error;
};
// The table of the face whose entry is of type `Entry`.
template <class Entry>
using CopyApiOf = typename CopyApi<typename EntryType<Entry>::Result>::Type;

// The entry `slot` of c's copy, called with c's inner component; the face's
// error status for a component that is not one (there is no logger to tell).
template <class Api, class Status, class... P>
Status forward(Status (*Api::*slot)(void*, P...), void* c, P... args) {
  const LoaderComponent* x = live_component(c);
  if (x == nullptr) return CopyApi<Status>::kError;
  return (CopyApi<Status>::of(*x->copy).*slot)(x->inner, args...);
}

}  // namespace fmu
