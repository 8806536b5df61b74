// An instance's state as plain bytes, which restore into a fresh instance in
// another process straight after fmi2Instantiate:
//
//   magic "VHLTFMUS", format version (u32), GUID (u32 length + text),
//   payload length (u64), payload checksum (FNV-1a, u64), payload.
//
// The payload holds the interface and the mode, every parameter and input,
// the experiment, and, while the blocks run, the engine's saved state (each
// block's own simulation state and the integrator's) and the time and joint
// angles a model-exchange importer set. Integers are little-endian, doubles
// their IEEE bytes.
#pragma once

#include <array>
#include <string>

#include "fmu/instance.h"
#include "sim/engine/saved_state.h"

namespace fmu {

struct Snapshot {
  fmi2Type type = fmi2CoSimulation;
  Mode mode = Mode::kInstantiated;
  std::array<double, kVariableCount> reals{};
  bool use_target = false;
  Experiment experiment;
  bool running = false;  // the blocks are set up; the rest below is valid
  sim::SavedState engine;
  double me_time = 0;
  sim::Vec3 me_q{};
};

// The most bytes a state of this FMU can take (some 30 KB; a running one
// takes 1.3 KB): the model's block states have a fixed shape.
extern const size_t kMaxStateBytes;
// Refuses (Refusal) a byte count beyond it, before the bytes are read.
void refuse_oversized_state(size_t size);

std::string encode_snapshot(const Snapshot& snapshot, const std::string& guid);
// Refuses (Refusal) bytes that are not a whole state of this FMU for `guid`:
// more bytes than a state can have, another magic word, version or GUID, a
// wrong length, a checksum that does not match, or a payload that does not
// decode or whose block states do not fit the model's shape.
Snapshot decode_snapshot(const std::string& bytes, const std::string& guid);

}  // namespace fmu
