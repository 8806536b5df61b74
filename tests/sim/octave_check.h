// Octave as an independent reader of the MAT files the tools write: it loads
// them and compares their values with the CSV trace.
#pragma once

#include <string>

namespace simtest {

// The Octave program (octave-cli); empty when it is not installed.
std::string octave_program();

// Loads DIR/trace.mat and DIR/trace.csv in Octave and compares every signal
// with its CSV columns exactly; with `state` also loads that state file and
// compares its joint angles with the CSV's last row. Gives "" when all agree,
// otherwise what Octave said.
std::string octave_trace_disagreement(const std::string& dir, const std::string& state = "");

}  // namespace simtest
