// Running Octave over a run's MAT files.
#include "tests/sim/octave_check.h"

#include "tests/sim/sim_support.h"

namespace simtest {

std::string octave_program() {
  // The order is the preference: octave-cli wins when both are on the path.
  for (const char* name : {"octave-cli", "octave"})
    if (on_path(name)) return name;
  return "";
}

std::string octave_trace_disagreement(const std::string& dir, const std::string& state) {
  const std::string octave = octave_program();
  if (octave.empty()) return "Octave is not installed (scripts/install-deps.sh installs it)";
  // The paths are scratch directories of safe characters: the script's only input.
  std::string script =
      "m = load('" + dir + "/trace.mat'); c = dlmread('" + dir +
      "/trace.csv', ',', 1, 0);\n"
      "ok = isequal(m.t, c(:,1)) && isequal(m.q, c(:,2:4)) && isequal(m.qdot, c(:,5:7)) && "
      "isequal(m.p, c(:,8:10)) && isequal(m.p_ref, c(:,11:13)) && isequal(m.tracking_error, "
      "c(:,14));\n";
  // The CSV's last row is transposed because isequal also compares shapes: a 1-by-3 row would
  // never equal the state's 3-by-1 joint vector.
  if (!state.empty())
    script += "s = load('" + state +
              "'); ok = ok && isequal(s.integrator.q, c(end,2:4)') && "
              "numel(s.blocks) == 3;\n";
  // ok prints as 1 or 0, so a run whose values differ prints "agree 0" and still exits with 0.
  script += "printf('agree %d rows %d\\n', ok, rows(c));\n";
  const ProgramRun run = run_argv({octave, "--no-gui", "--norc", "--quiet", "--eval", script});
  // Hence both checks: the exit code shows a script that failed, the text a comparison that did.
  if (run.exit_code != 0 || run.out.find("agree 1") == std::string::npos)
    return "Octave: exit " + std::to_string(run.exit_code) + "\n" + run.out + run.err;
  return "";
}

}  // namespace simtest
