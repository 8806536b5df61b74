// A simulation's state in memory: each block's own simulation state (the
// library's value, method 144) and the integrator's, enough to continue the
// run exactly; taking it from a running simulation and giving it to a new one.
// The state file writes it to disk; the FMU serializes it into its own bytes.
#pragma once

#include <vector>

#include "sim/engine/block.h"
#include "sim/engine/simulation.h"

namespace sim {

struct SavedState {
  Solver solver = Solver::kRk4;
  double step = 0, gain = 0;
  IntegratorState integrator;
  std::vector<MxPtr> block_states;  // in the loop's block order
};

// The state of `simulation` after its last sample, taken from its blocks while
// they run (throws a simulation error when a block refuses).
SavedState take_state(Simulation* simulation);

// The settings that continue a saved run up to `stop_time`.
RunSettings resume_settings(const SavedState& state, double stop_time);

// Gives each block of a set-up simulation its saved state (method 145); a
// refusal is an input error naming the block.
void restore_blocks(Simulation* simulation, const SavedState& state);

}  // namespace sim
