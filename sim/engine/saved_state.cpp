// Taking a simulation's state and giving it to a new simulation.
#include "sim/engine/saved_state.h"

#include "sim/engine/error.h"

namespace sim {

// Copies a simulation's settings, integrator state and block states into one value, and gives them
// back in two parts: settings to construct a new simulation with, then block states to load once
// it is set up. Block states are matched by index, so both loops must visit the blocks in the same
// order.
SavedState take_state(Simulation* simulation) {
  SavedState state;
  const RunSettings& s = simulation->settings();
  state.solver = s.solver;
  state.step = s.step;
  state.gain = s.gain;
  state.integrator = simulation->integrator_state();
  for (int i = 0; i < TrackingLoop::kBlockCount; ++i)
    state.block_states.push_back(simulation->loop().block(i).get_state());
  return state;
}

RunSettings resume_settings(const SavedState& state, double stop_time) {
  RunSettings s;
  s.solver = state.solver;
  s.step = state.step;
  s.gain = state.gain;
  s.stop_time = stop_time;
  s.q0 = state.integrator.q;
  s.grid_origin = state.integrator.grid_origin;
  // The last sample saved is the first of the new run: step_index 500 gives first_step 500, not
  // 501.
  s.first_step = state.integrator.step_index;
  return s;
}

void restore_blocks(Simulation* simulation, const SavedState& state) {
  for (int i = 0; i < TrackingLoop::kBlockCount; ++i) {
    Block& b = simulation->loop().block(i);
    try {
      b.set_state(state.block_states[static_cast<size_t>(i)].get());
    } catch (const Error& e) {
      // Whatever kind the block's error had, it becomes an input error here.
      throw Error(Error::kInput,
                  std::string("the saved state of a block was refused: ") + e.what());
    }
  }
}

}  // namespace sim
