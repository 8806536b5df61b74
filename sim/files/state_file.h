// The saved simulation state: every block's state (the library's own value,
// method 144) and the integrator's, in one MAT file; and loading it back with
// every fact checked before a block or the integrator is given it.
//
// Variables of the file:
//   varnholt_state_format  the format's name and version
//   model       name, checksum, machine_checksum, chart_checksums (3x4)
//   integrator  solver, step, gain, grid_origin, step_index, time, q (3x1)
//   blocks      1x3 struct array: path, chart, state
//   digest      FNV-1a of the four above, in that order
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/engine/model_identity.h"
#include "sim/engine/saved_state.h"
#include "sim/engine/simulation.h"
#include "sim/files/mat_file.h"

namespace sim {

extern const char* const kStateFormat;

// The state of `simulation` after its last sample, taken from its blocks
// (method 144) while they run; it can be written after they terminate.
struct StateSnapshot {
  MxPtr format, model, integrator, blocks;
};
StateSnapshot capture_state(Simulation* simulation, const ModelIdentity& identity);
// Writes it, reads it back and finishes it, waiting for its rename: nothing is
// overwritten when it fails.
std::unique_ptr<MatWriter> prepare_state(const std::string& path, const StateSnapshot& snapshot);
// The same, renamed into place.
void write_state(const std::string& path, const StateSnapshot& snapshot);
// Both at once. Throws on failure.
void save_state(const std::string& path, Simulation* simulation, const ModelIdentity& identity);

// Reads and checks a state file; refuses (input error) one that is not a
// state file, is damaged, or was saved by another version of the model.
SavedState load_state(const std::string& path, const ModelIdentity& identity);

}  // namespace sim
