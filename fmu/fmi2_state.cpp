// The fmi2* entries of the FMU state. A state copy is the serialized bytes
// themselves: it is plain, it cannot change after it was taken, and setting,
// serializing and deserializing are one path.
#include <cstring>
#include <set>

#include "fmu/component.h"
#include "fmu/fmi2_api.h"
#include "fmu/state_bytes.h"

using fmu::Call;
using fmu::Component;
using fmu::run_entry;

namespace {

struct StateCopy {
  std::string bytes;
};

// The copies handed out and not yet freed; entries run under the process's
// lock, so this needs none of its own. A pointer that is not among them is
// refused rather than read.
std::set<const StateCopy*> g_copies;

const StateCopy& copy_of(fmi2FMUstate state) {
  const StateCopy* copy = static_cast<const StateCopy*>(state);
  if (!copy || g_copies.count(copy) == 0)
    throw fmu::Refusal("the FMU state pointer is not one this FMU gave out (or it was freed)");
  return *copy;
}

StateCopy* new_copy(std::string bytes) {
  StateCopy* copy = new StateCopy{std::move(bytes)};
  g_copies.insert(copy);
  return copy;
}

}  // namespace

extern "C" {

fmi2Status fmi2GetFMUstate(fmi2Component c, fmi2FMUstate* state) {
  return run_entry(c, Call::kGetFMUstate, [&](Component& x) {
    if (!state) throw fmu::Refusal("the state pointer is null");
    std::string bytes = fmu::encode_snapshot(x.instance->snapshot(), x.instance->guid());
    // An importer may hand back a copy it got before, to be overwritten.
    if (*state && g_copies.count(static_cast<StateCopy*>(*state)) != 0) {
      static_cast<StateCopy*>(*state)->bytes = std::move(bytes);
      return;
    }
    *state = new_copy(std::move(bytes));
  });
}

fmi2Status fmi2SetFMUstate(fmi2Component c, fmi2FMUstate state) {
  return run_entry(c, Call::kSetFMUstate, [&](Component& x) {
    x.instance->restore(fmu::decode_snapshot(copy_of(state).bytes, x.instance->guid()));
  });
}

fmi2Status fmi2FreeFMUstate(fmi2Component c, fmi2FMUstate* state) {
  return run_entry(c, Call::kFreeFMUstate, [&](Component&) {
    if (!state || !*state) return;
    const StateCopy* copy = &copy_of(*state);
    g_copies.erase(copy);
    delete copy;
    *state = nullptr;
  });
}

fmi2Status fmi2SerializedFMUstateSize(fmi2Component c, fmi2FMUstate state, size_t* size) {
  return run_entry(c, Call::kSerializedFMUstateSize, [&](Component&) {
    if (!size) throw fmu::Refusal("the size pointer is null");
    *size = copy_of(state).bytes.size();
  });
}

fmi2Status fmi2SerializeFMUstate(fmi2Component c, fmi2FMUstate state, fmi2Byte serializedState[],
                                 size_t size) {
  return run_entry(c, Call::kSerializeFMUstate, [&](Component&) {
    const std::string& bytes = copy_of(state).bytes;
    if (!serializedState || size < bytes.size())
      throw fmu::Refusal("the buffer of " + std::to_string(size) + " bytes cannot hold the state's " +
                         std::to_string(bytes.size()) + " (see fmi2SerializedFMUstateSize)");
    std::memcpy(serializedState, bytes.data(), bytes.size());
  });
}

fmi2Status fmi2DeSerializeFMUstate(fmi2Component c, const fmi2Byte serializedState[], size_t size,
                                   fmi2FMUstate* state) {
  return run_entry(c, Call::kDeSerializeFMUstate, [&](Component& x) {
    if (!state || (!serializedState && size != 0)) throw fmu::Refusal("a pointer is null");
    std::string bytes(serializedState ? serializedState : "", size);
    // Checked whole before a copy is made: foreign, truncated or damaged
    // bytes never become a state.
    fmu::decode_snapshot(bytes, x.instance->guid());
    *state = new_copy(std::move(bytes));
  });
}

}  // extern "C"
