// The checks of a run's settings as a user gives them, shared by every face of
// the simulator (the program's options, the Python module's arguments) so that
// each refuses a setting in the same words. `name` is the setting as the face
// calls it ("--step" on the command line, "step" in Python); `text` is the
// value as the user wrote it.
#pragma once

#include <string>
#include <vector>

#include "sim/engine/simulation.h"

namespace sim {

// Reads a whole text as one number (sim::read_number: no blanks, nothing after
// it, no overflow; a number below the normal range is the subnormal or zero it
// rounds to). NaN ("nan", any letter case) only when `allow_nan`; infinities
// never.
bool parse_number(const std::string& text, bool allow_nan, double* value);

// "NAME: 'TEXT' is not a finite number"
std::string not_a_finite_number(const std::string& name, const std::string& text);
bool parse_setting_number(const std::string& name, const std::string& text, double* value,
                          std::string* why);

// The stop time is not negative; the step is greater than zero.
bool check_stop_time(const std::string& name, double stop_time, std::string* why);
bool check_step(const std::string& name, double step, std::string* why);

// "NAME: 'TEXT' is not a solver (rk4 or euler)"
std::string not_a_solver(const std::string& name, const std::string& text);
bool parse_solver_setting(const std::string& name, const std::string& text, Solver* solver,
                          std::string* why);

// The start pose: exactly three joint angles, each a finite number or NaN
// (a NaN reproduces the resolved-rate block's error). `values` are the texts
// of the angles; `whole` is the value as given, for the message.
bool parse_start_pose(const std::string& name, const std::vector<std::string>& values,
                      const std::string& whole, Vec3* q0, std::string* why);
// The same from "Q1,Q2,Q3".
bool parse_start_pose_list(const std::string& name, const std::string& text, Vec3* q0,
                           std::string* why);

}  // namespace sim
