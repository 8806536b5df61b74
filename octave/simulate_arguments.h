// varnholt_simulate's name/value arguments, read from Octave's values and
// checked as the program checks its options (the same words, the setting
// named as Octave users give it: 'Step', 'StopTime', …).
#pragma once

#include <optional>
#include <string>

#include "host/runtime/mx.h"
#include "sim/engine/simulation.h"

namespace octave_face {

struct SimulateArguments {
  std::optional<double> stop_time, step, gain;
  std::optional<sim::Solver> solver;
  std::optional<sim::Vec3> q0;
  std::string save_state;  // a state file to write at the stop time ("" none)
  std::string resume;      // a state file to go on from ("" none)
};

// A refusal of the arguments: the message names the setting.
struct ArgumentError {
  std::string message;
};

// Throws ArgumentError.
SimulateArguments read_simulate_arguments(int nrhs, const mxArray* prhs[]);

}  // namespace octave_face
