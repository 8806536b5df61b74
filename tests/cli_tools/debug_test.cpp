// varnholt debug, scripted: stops at lines, step entries and errors; reading
// and writing script variables at a stop; stepping; coverage; refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cli/display/value_input.h"
#include "host/runtime/host_session.h"
#include "host/runtime/mathutil.h"
#include "tests/cli_tools/program_run.h"

namespace cli_tools {
namespace {

// Runs varnholt's debug subcommand with `commands` as its input, one command per newline-ended
// line. `args` is taken by value because the subcommand name is inserted at its front, so shared
// lists such as kOneSample stay unchanged between tests.
ProgramResult debug(std::vector<std::string> args, const std::string& commands) {
  args.insert(args.begin(), "debug");
  return run_varnholt(args, commands);
}

// One sample at t = 0 from q = (0.1, 0.2, 0.3), where every script value is
// distinct and none is a round number.
const std::vector<std::string> kOneSample = {"--stop-time", "0", "--q0", "0.1,0.2,0.3"};

// The value of every "name = value" line of the output (the first one wins),
// as a matrix in column-major order.
std::map<std::string, std::vector<double>> printed(const std::string& out) {
  std::map<std::string, std::vector<double>> values;
  for (const std::string& line : lines_of(out)) {
    // The three-character separator includes its spaces, so comparisons such as == or >= in echoed
    // text are not taken for assignments.
    const std::size_t eq = line.find(" = ");
    // A name must start the line and be one word. When it is, the first space is the one that
    // opens " = ", so the two positions are equal and the line is kept. An echoed script line such
    // as "  21  x = -0.3*s1" has its first space at 0, before the separator, and is skipped;
    // otherwise source text could be mistaken for a printed value.
    if (eq == std::string::npos || line.find(' ') < eq) continue;
    std::string text = line.substr(eq + 3);
    // Two spaces and a parenthesis begin a remark after the value: "a2 = 1  (read-only)" gives the
    // text "1  (read-only)", which is cut to "1" before parsing.
    const std::size_t note = text.find("  (");
    if (note != std::string::npos) text.erase(note);
    display::Matrix m;
    std::string why;
    // Text that does not parse is dropped without a failure here, so a caller sees it as a missing
    // name. emplace does not overwrite, which is what keeps the first value of a repeated name.
    if (display::parse_matrix(text, &m, &why)) values.emplace(line.substr(0, eq), m.elements);
  }
  return values;
}

// The "name = value" lines from the first line starting with `from` on.
std::map<std::string, std::vector<double>> printed_after(const std::string& out,
                                                         const std::string& from) {
  // The leading newline ties the match to the start of a line, so `from` cannot match in the
  // middle of one. It also means that the very first line of the output is not found. A missing
  // `from` gives an empty map, on which at() throws and fails the test.
  const std::size_t begin = out.find("\n" + from);
  return begin == std::string::npos ? std::map<std::string, std::vector<double>>{}
                                    : printed(out.substr(begin));
}

double scalar(const std::map<std::string, std::vector<double>>& values, const std::string& name) {
  const auto it = values.find(name);
  // EXPECT_NE records the failure but lets the function go on, so the next line must test for
  // end() again before the iterator is dereferenced.
  EXPECT_NE(it, values.end()) << name;
  // NaN compares unequal to everything, so a missing name or a matrix of several elements also
  // fails the caller's EXPECT_EQ.
  if (it == values.end() || it->second.size() != 1) return std::nan("");
  return it->second[0];
}

TEST(Debug, LineTwentyOneStopsWithTheLinesInputs) {
  const ProgramResult r = debug(kOneSample, "break c1 21\nrun\nwhere\nlocals\nquit\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_GE(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0], "Breakpoint 1 at c1 line 21");
  EXPECT_EQ(lines[1], "Breakpoint 1, c1 line 21, t = 0");
  EXPECT_EQ(lines[2], "  21  x = -0.3*s1 + c1*c2 + 0.2*c1*c23 - 0.5*c1*s23;");
  EXPECT_EQ(lines[3], "t = 0, c1 instance 1 (Varnholt/Forward kinematics), line 21");
  const auto v = printed(r.out);
  const double q1 = 0.1, q2 = 0.2, q3 = 0.3;
  const std::map<std::string, double> want = {
      {"q1", q1},
      {"q2", q2},
      {"q3", q3},
      {"a2", 1},
      {"a3", 0.2},
      {"L3", 0.3},
      {"L4", 0.5},
      // the host's sin and cos, which the script's lines call
      {"s1", muDoubleScalarSin(q1)},
      {"c1", muDoubleScalarCos(q1)},
      {"s2", muDoubleScalarSin(q2)},
      {"c2", muDoubleScalarCos(q2)},
      {"s23", muDoubleScalarSin(q2 + q3)},
      {"c23", muDoubleScalarCos(q2 + q3)},
      {"nargin", 1},
      {"nargout", 3}};
  for (const auto& [name, value] : want) EXPECT_EQ(scalar(v, name), value) << name;
  EXPECT_EQ(v.at("u"), (std::vector<double>{q1, q2, q3}));
  EXPECT_NE(r.out.find("a2 = 1  (read-only)"), std::string::npos);
  EXPECT_NE(r.out.find("The run was ended by quit at t = 0"), std::string::npos);
}

TEST(Debug, SetC1AtLineTwentyOneIsWhatLinesTwentyOneAndTwentyTwoUse) {
  const ProgramResult r = debug(kOneSample,
                                "break c1 21\nrun\nset c1 0.5\nstep\nprint x\nstep\nprint y\n"
                                "locals\nquit\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(
      r.out.find("c1 line 22, t = 0\n  22  y = 0.3*c1 + c2*s1 + 0.2*s1*c23 - 0.5*s1*s23;\nx = "),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("c1 line 23, t = 0\n  23  z = -s2 - 0.5*c23 - 0.2*s23;\ny = "),
            std::string::npos)
      << r.out;
  const auto v = printed(r.out);
  // Lines 21 and 22 with c1 = 0.5 and the other values as the script made them
  // (with the host's sin and cos).
  const double c1 = 0.5, s1 = muDoubleScalarSin(0.1), c2 = muDoubleScalarCos(0.2);
  const double s23 = muDoubleScalarSin(0.2 + 0.3), c23 = muDoubleScalarCos(0.2 + 0.3);
  // The parentheses spell out the script's left-to-right evaluation. Floating-point sums and
  // products depend on grouping, so a tidier form could differ in the last bit and fail the exact
  // comparison.
  EXPECT_EQ(scalar(v, "x"), ((-0.3 * s1 + c1 * c2) + (0.2 * c1) * c23) - (0.5 * c1) * s23);
  EXPECT_EQ(scalar(v, "y"), ((0.3 * c1 + c2 * s1) + (0.2 * s1) * c23) - (0.5 * s1) * s23);
  EXPECT_EQ(scalar(v, "c1"), 0.5);
}

// Setting x at the end, after the last line, means no script line can overwrite it in that pass.
// Euler has no minor passes, so the next entry of chart 1 after t = 0 is at 0.001; with RK4 it
// would come at 0.0005. Breakpoint 1 is deleted, yet the next one set is still number 2.
TEST(Debug, SetXAtTheEndIsWhatOutputPortOneCarries) {
  // x = 7 reaches the loop: chart 2's desired velocity is built from p = (7, ...)
  // in the same pass, and chart 1's output still holds 7 at its next step.
  const ProgramResult r = debug({"--stop-time", "0.001", "--solver", "euler"},
                                "break c1 end\nrun\nset x 7\nbreak c2 40\ndelete 1\ncontinue\n"
                                "print de\nbreak c1 entry\ncontinue\nwhere\nprint x\nquit\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Breakpoint 1, c1 end, t = 0\nx = 7\n"), std::string::npos) << r.out;
  const auto at_c2 = printed_after(r.out, "Breakpoint 2, c2 line 40");
  ASSERT_EQ(at_c2.count("de"), 1u) << r.out;
  // de(1) = dp_ref/dt(1) + K (p_ref(1) - x) at t = 0, with K = 20 and p_ref(1) = 1.2.
  EXPECT_EQ(at_c2.at("de")[0], -1.2 * muDoubleScalarSin(0.0) + 20.0 * (1.2 - 7.0));
  // At step entry no line of the new step has run, so the 7 printed here is the value kept from
  // the step before.
  EXPECT_NE(
      r.out.find("t = 0.001, c1 instance 1 (Varnholt/Forward kinematics), step entry\nx = 7\n"),
      std::string::npos)
      << r.out;
}

TEST(Debug, SetJAtLineFortyIsTheMatrixThePseudoInverseReceives) {
  const ProgramResult r = debug({"--stop-time", "0"},
                                "break c2 40\nrun\nprint de\nset J [1 2]\nprint J\n"
                                "set J [2 0 0;0 4 0;0 0 8]\nstep\nwhere\nprint y\nprint J\nquit\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // A value of the wrong size is refused by the import and changes nothing.
  EXPECT_NE(r.err.find("cannot set J"), std::string::npos) << r.err;
  // This map's J comes from the print that follows the refused [1 2], so comparing it with J at q
  // = 0 shows that the refusal left the matrix alone.
  const auto before = printed_after(r.out, "Breakpoint 1, c2 line 40");
  const std::vector<double> de = before.at("de");
  ASSERT_EQ(de.size(), 3u);
  // J at q = 0: rows (-0.3, -0.5, -0.5), (1.2, -0, -0), (0, -1.2, -0.2).
  EXPECT_EQ(before.at("J"),
            (std::vector<double>{-0.3, 1.2, 0, -0.5, -0.0, -1.2, -0.5, -0.0, -0.2}));
  const auto after = printed_after(r.out, "c2 end");
  EXPECT_EQ(after.at("J"), (std::vector<double>{2, 0, 0, 0, 4, 0, 0, 0, 8}));
  const std::vector<double> y = after.at("y");
  ASSERT_EQ(y.size(), 3u);
  const double scale[] = {2, 4, 8};
  // The inverse of diag(2, 4, 8) is diag(1/2, 1/4, 1/8), so each y is de divided by its own
  // diagonal entry. The tolerance scales with de to allow for rounding in the pseudo-inverse;
  // where de is 0 it is 0 too, and y must then be exactly 0.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(y[i], de[i] / scale[i], 1e-14 * std::fabs(de[i])) << i;
}

TEST(Debug, InputsReadOnlyVariablesAndBadValuesAreRefused) {
  const ProgramResult r =
      debug(kOneSample,
            "set x 1\nbreak c2 40\nbreak c1 entry\nrun\nset x 1\nprint x\n"
            "delete 2\nbreak c1 21\ncontinue\nset a2 2\nset x [1 2]\nset x abc\n"
            "set nosuch 1\nprint nosuch\ncontinue\nset u [1 2 3 4 5 6]\nprint u\nquit\n");
  // Refused commands do not change the exit code, since the session carries on and ends normally
  // with quit.
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> errors = lines_of(r.err);
  const std::vector<std::string> want = {
      "error: the run has not started (say run, step or next)",
      "error: the script's variables exist while it runs: step to a line first",
      "error: cannot set a2: 'a2' is read-only.",
      "error: cannot set x: Expected 1 elements for 'x', got 2.",
      "error: 'abc' is neither a number nor a matrix such as [1 2 3] or [1 0;0 1]",
      "error: cannot set nosuch: There is no variable 'nosuch' in the current scope.",
      "error: there is no variable 'nosuch' in the current scope",
      "error: 'u' is an input of c2: the debugger cannot change it",
  };
  EXPECT_EQ(errors, want);
  // u is still the input the loop gave: q0, then the desired velocity.
  const std::vector<double> u = printed_after(r.out, "Breakpoint 1, c2 line 40").at("u");
  ASSERT_EQ(u.size(), 6u);
  EXPECT_EQ(std::vector<double>(u.begin(), u.begin() + 3), (std::vector<double>{0.1, 0.2, 0.3}));
}

TEST(Debug, CoverageCountsEachLineOncePerStep) {
  struct Case {
    const char* solver;
    long steps;  // outputs calls of each block: the samples, and three minor passes per RK4 step
  };
  // From 0 to 0.004 in steps of 0.001 there are samples at 0, 1, 2, 3 and 4 ms, so 5 calls with
  // Euler. RK4 adds 3 passes in each of the 4 steps between them, which makes 5 + 12 = 17.
  for (const Case& c : {Case{"euler", 5}, Case{"rk4", 5 + 4 * 3}}) {
    const ProgramResult r =
        debug({"--stop-time", "0.004", "--step", "0.001", "--solver", c.solver}, "run\ncoverage\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("The run finished at t = 0.0040000000000000001 after 5 samples"),
              std::string::npos)
        << r.out;
    int charts = 0, lines = 0, ends = 0;
    for (const std::string& line : lines_of(r.out)) {
      long count = 0;
      int number = 0, ran = 0, total = 0;
      char name[8];
      if (std::sscanf(line.c_str(), "%7s (%*[^)]): %d of %d lines ran, %ld steps", name, &ran,
                      &total, &count) == 4) {
        ++charts;
        EXPECT_EQ(ran, total) << line;
        EXPECT_EQ(count, c.steps) << line;
      } else if (std::sscanf(line.c_str(), "  line %d: %ld", &number, &count) == 2) {
        ++lines;
        EXPECT_EQ(count, c.steps) << c.solver << ": " << line;
      } else if (std::sscanf(line.c_str(), "  end: %ld", &count) == 1) {
        ++ends;
        EXPECT_EQ(count, c.steps) << c.solver << ": " << line;
      }
    }
    // These totals keep the test from passing on nothing: if the output format changed and no
    // pattern matched, the checks inside the loop would not run at all.
    EXPECT_EQ(charts, 3);
    // Chart 1's lines are 4-6, 9-12 and 15-23, which is 3 + 4 + 9 = 16; charts 2 and 3 add 27 and
    // 4.
    EXPECT_EQ(lines, 16 + 27 + 4);
    EXPECT_EQ(ends, 3);
  }
}

TEST(Debug, StepNextAndTimeConditions) {
  const ProgramResult r = debug({"--stop-time", "0.003", "--solver", "euler"},
                                "step\nstep\nnext\nbreak c1 21 if t > 0.0015\ncontinue\n"
                                "info breakpoints\ndelete\ninfo breakpoints\ncontinue\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> want = {
      "c3 line 3, t = 0",  // the reference block runs first in every pass
      "  3  r = 1.2;",
      "c3 line 4, t = 0",
      "  4  x = 1.2*cos(t);",
      "c3 entry, t = 0.001",
      "Breakpoint 1 at c1 line 21 if t > 0.0015",
      "Breakpoint 1, c1 line 21, t = 0.002",
      "  21  x = -0.3*s1 + c1*c2 + 0.2*c1*c23 - 0.5*c1*s23;",
      "Num  Breakpoint                      Hits",
      "1    c1 line 21 if t > 0.0015        1",
      "Deleted every breakpoint",
      "No breakpoints",
      "The run finished at t = 0.0030000000000000001 after 4 samples",
  };
  // Comparing the complete output also catches extra lines, such as a stop that should not have
  // happened.
  EXPECT_EQ(lines_of(r.out), want);
}

TEST(Debug, QuitOrTheEndOfTheCommandsEndsTheRun) {
  // The first script has a print after quit, whose absence from the output shows that nothing is
  // read past quit. The second simply runs out of commands at a stop, which must end the run in
  // the same way and with the same text.
  for (const char* commands : {"break c2 40\nrun\nquit\nprint J\n", "break c2 40\nrun\n"}) {
    const ProgramResult r = debug({}, commands);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{
                                   "Breakpoint 1 at c2 line 40", "Breakpoint 1, c2 line 40, t = 0",
                                   "  40  y = pinv(J)*de;", "The run was ended by quit at t = 0"}));
  }
}

// RK4 passes through the loop three more times per step, at t + h/2 (twice)
// and t + h: a stop there says so, or the same time seen twice looks like a
// fault; and a quit names the time of the stop it was given at, not the next
// sample's.
TEST(Debug, AStopInAMinorTimeStepSaysSoAndAQuitNamesItsTime) {
  const ProgramResult r =
      debug({"--stop-time", "0.001"}, "break c1 end\nrun\ncontinue\nwhere\nquit\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // With h = 0.001 the first minor pass is at h/2 = 0.0005, shown with 17 significant digits as
  // 0.00050000000000000001. Both the stop and where carry the remark, while the closing line gives
  // the bare time.
  EXPECT_EQ(lines_of(r.out),
            (std::vector<std::string>{
                "Breakpoint 1 at c1 end", "Breakpoint 1, c1 end, t = 0",
                "Breakpoint 1, c1 end, t = 0.00050000000000000001 (minor time step)",
                "t = 0.00050000000000000001 (minor time step), c1 instance 1 "
                "(Varnholt/Forward kinematics), end",
                "The run was ended by quit at t = 0.00050000000000000001"}));
}

TEST(Debug, ABlockErrorStopsTheRun) {
  const ProgramResult r = debug({"--q0", "nan,0,0"}, "run\ncoverage\n");
  // A block's error gives exit code 3, unlike a refused debugger command, which leaves it at 0.
  // Coverage is still answered after the run has stopped.
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(r.out.find("The run stopped with an error at t = 0: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Coder:MATLAB:svd_matrixWithNaNInf"), std::string::npos);
  // Line 40 ran and raised, so the end of chart 2's script was never reached.
  EXPECT_NE(r.out.find("c2 (resolved rate): 27 of 27 lines ran, 1 step\n"), std::string::npos)
      << r.out;
  // A line is counted when it starts, so the raising line has 1 although it did not complete.
  EXPECT_NE(r.out.find("  line 40: 1\n  end: 0\n"), std::string::npos) << r.out;
}

TEST(Debug, BreakOnErrorStopsWhereTheBlockRaises) {
  const ProgramResult r =
      debug({"--q0", "nan,0,0"}, "break error\nrun\nwhere\nprint J\ncontinue\n");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(
      r.out.find("Breakpoint 1, error in c2 at line 40, t = 0: Coder:MATLAB:svd_matrixWithNaNInf"),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("line 40, raising: "), std::string::npos);
  const auto v = printed(r.out);
  ASSERT_EQ(v.count("J"), 1u);
  // The NaN in q1 has reached J, and J can still be printed because the script's variables exist
  // until the run is continued.
  EXPECT_TRUE(std::isnan(v.at("J")[0]));
  // Continuing does not get past the error: the run ends with it, and the exit code is 3 as it is
  // without the breakpoint.
  EXPECT_NE(r.out.find("The run stopped with an error"), std::string::npos);
}

TEST(Debug, BadCommandsAreRefusedAndTheSessionGoesOn) {
  const ProgramResult r = debug({"--stop-time", "0"},
                                "break c1 7\nbreak c9 1\nbreak c1\nbreak c1 21 if x > 1\n"
                                "break c1 21 if t >\nbreak c1 21 when\nfrobnicate\nwhere\nlocals\n"
                                "delete 5\ninfo x\n# a comment\n\nrun\nstep\n");
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> want = {
      "error: c1 has no line 7 (its lines: 4-6, 9-12, 15-23; 'end' stops after the last)",
      "error: 'c9' is not a chart (c1, c2 or c3); say 'break c2 40', 'break c1 entry', 'break c1 "
      "end' or "
      "'break error'",
      "error: a line of c1 (4-6, 9-12, 15-23), 'entry' or 'end'",
      "error: a condition reads 'if t OP VALUE' with OP one of < <= > >= == !=",
      "error: '' is not a number; a condition reads 'if t OP VALUE' with OP one of < <= > >= == !=",
      "error: unexpected 'when'; a condition reads 'if t OP VALUE' with OP one of < <= > >= == !=",
      "error: unknown command 'frobnicate' (say help)",
      "error: the run has not started (say run, step or next)",
      "error: the run has not started (say run, step or next)",
      "error: no breakpoint 5",
      "error: say info breakpoints",
      "error: the run has ended",
  };
  // The comment line and the blank line add no error. With no breakpoint accepted, run goes
  // straight to the end, so the final step is refused because the run has ended, not because it
  // has not started.
  EXPECT_EQ(lines_of(r.err), want);
}

TEST(Debug, CommandsFileAndCommandLine) {
  // The directory object has to stay alive until the last run below, since the commands file and
  // the missing path are both inside it.
  const TemporaryDirectory scratch;
  const std::string& dir = scratch.path();
  const std::string path = dir + "/commands.txt";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the program opens it. A named stream could still hold the text in its buffer.
  std::ofstream(path) << "break c3 5\nrun\nprint t\nquit\n";
  // The commands come from the file, so the input is empty. The stop time is given in its joined
  // form, name=value, where other tests use two arguments.
  const ProgramResult r = debug({"--commands", path, "--stop-time=0"}, "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(lines_of(r.out),
            (std::vector<std::string>{"Breakpoint 1 at c3 line 5", "Breakpoint 1, c3 line 5, t = 0",
                                      "  5  y = 1.2*sin(t);", "t = 0",
                                      "The run was ended by quit at t = 0"}));
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  };
  // A commands file that cannot be opened gives exit code 1; mistakes in the options themselves
  // give 2.
  const Case cases[] = {
      {{"--commands", dir + "/missing.txt"}, 1, "cannot open"},
      {{"--bogus"}, 2, "unknown option '--bogus'"},
      {{"--out", "x"}, 2, "unknown option '--out'"},
      {{"--stop-time"}, 2, "--stop-time needs a value"},
      {{"--stop-time", "-1"}, 2, "--stop-time must not be negative"},
      {{"--solver", "heun"}, 2, "not a solver"},
  };
  for (const Case& c : cases) {
    const ProgramResult bad = debug(c.args, "run\n");
    EXPECT_EQ(bad.exit_code, c.exit_code) << c.message;
    EXPECT_NE(bad.err.find(c.message), std::string::npos) << bad.err;
    // Empty output shows that the program stopped before it acted on the run command in its input.
    EXPECT_EQ(bad.out, "");
  }
}

}  // namespace
}  // namespace cli_tools
