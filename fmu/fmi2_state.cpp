// The fmi2* entries of the FMU state. A state copy is the serialized bytes
// themselves: it is plain, it cannot change after it was taken, and setting,
// serializing and deserializing are one path. Each copy belongs to the
// instance that handed it out and is freed with it at the latest.
#include <cstring>

#include "fmu/component.h"
#include "fmu/fmi2_api.h"
#include "fmu/state_bytes.h"

using fmu::Call;
using fmu::Component;
using fmu::run_entry;
using fmu::StateCopy;

namespace {

// A pointer that is not one of this instance's copies is refused rather than
// read: a copy freed already, or freed with the instance it came from, is a
// dead pointer.
StateCopy* find_copy(Component& x, fmi2FMUstate state) {
  const auto found = x.states.find(state);
  return found == x.states.end() ? nullptr : found->second.get();
}

const StateCopy& copy_of(Component& x, fmi2FMUstate state) {
  const StateCopy* copy = find_copy(x, state);
  if (!copy)
    throw fmu::Refusal("the FMU state pointer is not one this instance gave out (or it was freed)");
  return *copy;
}

fmi2FMUstate new_copy(Component& x, std::string bytes) {
  auto copy = std::make_unique<StateCopy>(StateCopy{std::move(bytes)});
  const void* key = copy.get();
  x.states.emplace(key, std::move(copy));
  return const_cast<void*>(key);
}

}  // namespace

extern "C" {

fmi2Status fmi2GetFMUstate(fmi2Component c, fmi2FMUstate* state) {
  return run_entry(c, Call::kGetFMUstate, [&](Component& x) {
    if (!state) throw fmu::Refusal("the state pointer is null");
    std::string bytes = fmu::encode_snapshot(x.instance->snapshot(), x.instance->guid());
    // An importer may hand back a copy it got before, to be overwritten.
    if (StateCopy* earlier = *state ? find_copy(x, *state) : nullptr) {
      earlier->bytes = std::move(bytes);
      return;
    }
    *state = new_copy(x, std::move(bytes));
  });
}

fmi2Status fmi2SetFMUstate(fmi2Component c, fmi2FMUstate state) {
  return run_entry(c, Call::kSetFMUstate, [&](Component& x) {
    x.instance->restore(fmu::decode_snapshot(copy_of(x, state).bytes, x.instance->guid()));
  });
}

fmi2Status fmi2FreeFMUstate(fmi2Component c, fmi2FMUstate* state) {
  return run_entry(c, Call::kFreeFMUstate, [&](Component& x) {
    if (!state || !*state) return;
    copy_of(x, *state);
    x.states.erase(*state);
    *state = nullptr;
  });
}

fmi2Status fmi2SerializedFMUstateSize(fmi2Component c, fmi2FMUstate state, size_t* size) {
  return run_entry(c, Call::kSerializedFMUstateSize, [&](Component& x) {
    if (!size) throw fmu::Refusal("the size pointer is null");
    *size = copy_of(x, state).bytes.size();
  });
}

fmi2Status fmi2SerializeFMUstate(fmi2Component c, fmi2FMUstate state, fmi2Byte serializedState[],
                                 size_t size) {
  return run_entry(c, Call::kSerializeFMUstate, [&](Component& x) {
    const std::string& bytes = copy_of(x, state).bytes;
    const char* size_call =
        x.face == fmu::Face::kFmi3 ? "fmi3SerializedFMUStateSize" : "fmi2SerializedFMUstateSize";
    if (!serializedState || size < bytes.size())
      throw fmu::Refusal("the buffer of " + std::to_string(size) +
                         " bytes cannot hold the state's " + std::to_string(bytes.size()) +
                         " (see " + size_call + ")");
    std::memcpy(serializedState, bytes.data(), bytes.size());
  });
}

fmi2Status fmi2DeSerializeFMUstate(fmi2Component c, const fmi2Byte serializedState[], size_t size,
                                   fmi2FMUstate* state) {
  return run_entry(c, Call::kDeSerializeFMUstate, [&](Component& x) {
    if (!state || (!serializedState && size != 0)) throw fmu::Refusal("a pointer is null");
    // Checked whole before a copy is made: foreign, truncated, damaged or
    // oversized bytes never become a state, and cost no more than a real one.
    fmu::refuse_oversized_state(size);
    std::string bytes(serializedState ? serializedState : "", size);
    fmu::decode_snapshot(bytes, x.instance->guid());
    *state = new_copy(x, std::move(bytes));
  });
}

}  // extern "C"
