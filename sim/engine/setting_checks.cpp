// Checking a run's settings as a user gives them.
#include "sim/engine/setting_checks.h"

#include <cmath>

#include "sim/engine/number_text.h"
#include "sim/engine/quoted_text.h"

namespace sim {

namespace {

// Turns the texts of settings into values or refusals. The checks that take a `why` return true,
// or false with a sentence in it that begins with the setting's name as the caller gave it. Plain
// numbers and joint angles share one parser, and a comma-separated pose is split and then handed
// to the three-value check.
bool fail(std::string* why, const std::string& message) {
  *why = message;
  return false;
}

}  // namespace

bool parse_number(const std::string& text, bool allow_nan, double* value) {
  // Read into a local first, so that a refused infinity or NaN leaves the caller's value
  // untouched.
  double v = 0;
  if (read_number(text, &v) != NumberText::kNumber) return false;
  if (std::isinf(v) || (std::isnan(v) && !allow_nan)) return false;
  *value = v;
  return true;
}

std::string not_a_finite_number(const std::string& name, const std::string& text) {
  return name + ": " + quoted(text) + " is not a finite number";
}

bool parse_setting_number(const std::string& name, const std::string& text, double* value,
                          std::string* why) {
  if (parse_number(text, false, value)) return true;
  return fail(why, not_a_finite_number(name, text));
}

bool check_stop_time(const std::string& name, double stop_time, std::string* why) {
  if (stop_time < 0) return fail(why, name + " must not be negative");
  return true;
}

bool check_step(const std::string& name, double step, std::string* why) {
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // together with zero and negative steps.
  if (!(step > 0)) return fail(why, name + " must be greater than zero");
  return true;
}

std::string not_a_solver(const std::string& name, const std::string& text) {
  return name + ": " + quoted(text) + " is not a solver (rk4 or euler)";
}

bool parse_solver_setting(const std::string& name, const std::string& text, Solver* solver,
                          std::string* why) {
  if (parse_solver(text, solver)) return true;
  return fail(why, not_a_solver(name, text));
}

bool parse_start_pose(const std::string& name, const std::vector<std::string>& values,
                      const std::string& whole, Vec3* q0, std::string* why) {
  if (values.size() != 3)
    return fail(why, name + " takes three joint angles Q1,Q2,Q3; got " +
                         std::to_string(values.size()) + " value(s) in " + quoted(whole));
  // Each angle is stored as soon as it is read: when the second is refused, q0 already holds the
  // first.
  for (size_t i = 0; i < 3; ++i)
    if (!parse_number(values[i], true, &(*q0)[i]))
      return fail(why, name + ": " + quoted(values[i]) + " is not a finite number (or nan)");
  return true;
}

bool parse_start_pose_list(const std::string& name, const std::string& text, Vec3* q0,
                           std::string* why) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty pieces are kept: "1,,3" gives three parts and fails on the empty second one, while
  // "1,2,3," gives four and fails the count.
  for (;;) {
    const size_t comma = text.find(',', start);
    parts.push_back(
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // The unsplit text goes along for the count message: "1,2" is reported as 2 value(s) in '1,2'.
  return parse_start_pose(name, parts, text, q0, why);
}

}  // namespace sim
