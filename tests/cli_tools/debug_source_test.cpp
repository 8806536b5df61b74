// varnholt debug shows the scripts: the line at every stop, list, watch,
// display, and the coverage as an lcov tracefile that genhtml renders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli_tools/program_run.h"

namespace cli_tools {
namespace {

ProgramResult debug(std::vector<std::string> args, const std::string& commands) {
  args.insert(args.begin(), "debug");
  return run_varnholt(args, commands);
}

// One sample at t = 0: every block runs once.
const std::vector<std::string> kOneSample = {"--stop-time", "0"};

// The lines of `text` from the first line equal to `first`, `count` of them.
std::vector<std::string> lines_from(const std::string& text, const std::string& first,
                                    std::size_t count) {
  const std::vector<std::string> all = lines_of(text);
  for (std::size_t k = 0; k < all.size(); ++k)
    if (all[k] == first)
      return std::vector<std::string>(all.begin() + k,
                                      all.begin() + std::min(all.size(), k + count));
  return {};
}

TEST(DebugSource, ListShowsAWholeScriptARangeAndTheLinesAroundTheStop) {
  const ProgramResult r = debug(kOneSample,
                                "list c3\nlist c2 20,23\nlist c1 9\nbreak c2 40\nrun\nlist\n"
                                "step\nlist\nquit\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> want = {
      "   1  function [x, y, z] = fcn(t)",
      "   2  % The reference point at time t",
      "   3  r = 1.2;",
      "   4  x = 1.2*cos(t);",
      "   5  y = 1.2*sin(t);",
      "   6  z = sin(5*t);",
      "   20  % The Jacobian of the end point; J(3,1) is 0",
      "   21  s1 = sin(q1);",
      "   22  c1 = cos(q1);",
      "   23  s2 = sin(q2);",
      "    9  a2 = 1;",
      "Breakpoint 1 at c2 line 40",
      "Breakpoint 1, c2 line 40, t = 0",
      "  40  y = pinv(J)*de;",
      // Five lines either side of the stop, as far as the script goes.
      "   35  J = [J11 J12 J13; J21 J22 J23; 0 J32 J33];",
      "   36  ",
      "   37  % Minimum-norm least-squares joint rates: the pseudo-inverse drops the",
      "   38  % directions of singular values within its tolerance, so that y stays",
      "   39  % finite near a singular pose.",
      "=> 40  y = pinv(J)*de;",
      // The end of the script has no line of its own: the lines before it, none marked.
      "c2 end, t = 0",
      "   35  J = [J11 J12 J13; J21 J22 J23; 0 J32 J33];",
      "   36  ",
      "   37  % Minimum-norm least-squares joint rates: the pseudo-inverse drops the",
      "   38  % directions of singular values within its tolerance, so that y stays",
      "   39  % finite near a singular pose.",
      "   40  y = pinv(J)*de;",
      "The run was ended by quit at t = 0",
  };
  EXPECT_EQ(lines_of(r.out), want);
}

TEST(DebugSource, ListRefusesWhatIsNoScriptOrNoRange) {
  const ProgramResult r = debug(kOneSample,
                                "list\nlist c9\nlist c2 30,20\nlist c2 0,5\nlist c3 1,7\n"
                                "list c1 a,b\nlist c1 1 2\nrun\nlist\n");
  EXPECT_EQ(r.exit_code, 0);
  const std::string say = "say list (at a stop), list c1, or list c2 20,30";
  const std::vector<std::string> want = {
      "error: the run is not at a line: " + say,
      "error: 'c9' is not a chart (c1, c2 or c3); " + say,
      "error: c2 has lines 1 to 40; " + say,
      "error: c2 has lines 1 to 40; " + say,
      "error: c3 has lines 1 to 6; " + say,
      "error: 'a,b' is not a range of lines such as 20,30; " + say,
      "error: '1' is not a range of lines such as 20,30; " + say,
      "error: the run is not at a line: " + say,  // after the run
  };
  EXPECT_EQ(lines_of(r.err), want);
}

// A watch stops at the line after the one that changed the value, old and new
// value shown; a line that leaves the value as it was does not stop, nor does
// a change made with set at a stop.
TEST(DebugSource, WatchStopsAfterTheLineThatChangesTheValue) {
  // At q = 0, s1 = sin(0) stays the +0 it was before line 15.
  const ProgramResult r =
      debug({"--stop-time", "0", "--q0", "0,0,0"},
            "break c1 15\nrun\nwatch s1\nwatch x\nwatch c1\nset c1 1\ncontinue\n"
            "watch\nunwatch x\ncontinue\nwatch\nquit\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> want = {
      "Breakpoint 1 at c1 line 15",
      "Breakpoint 1, c1 line 15, t = 0",
      "  15  s1 = sin(q1);",
      "Watchpoint 1: c1 s1",
      "Watchpoint 2: c1 x",
      "Watchpoint 3: c1 c1",
      "c1 = 1",
      // Line 16 sets c1 to cos(0) = 1, the value set had given it: no stop.
      "Watchpoint 2: c1 x, changed by line 21",
      "Old value = 0",
      "New value = 1.2",
      "c1 line 22, t = 0",
      "  22  y = 0.3*c1 + c2*s1 + 0.2*s1*c23 - 0.5*s1*s23;",
      "Watchpoint 1: c1 s1",
      "Watchpoint 2: c1 x",
      "Watchpoint 3: c1 c1",
      "Deleted watchpoint x",
      "The run finished at t = 0 after 1 sample",
      "Watchpoint 1: c1 s1",
      "Watchpoint 3: c1 c1",
  };
  EXPECT_EQ(lines_of(r.out), want);
}

// NaN to NaN is no change, whatever the NaN's sign; a number to NaN is.
TEST(DebugSource, WatchTakesNaNToNaNAsNoChange) {
  const ProgramResult r =
      debug({"--stop-time", "0", "--q0", "nan,0,0"},
            "break c1 21\nrun\nwatch x\nwatch y\nwatch z\nset x -NaN\ncontinue\n"
            "continue\nquit\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> want = {
      "Breakpoint 1 at c1 line 21",
      "Breakpoint 1, c1 line 21, t = 0",
      "  21  x = -0.3*s1 + c1*c2 + 0.2*c1*c23 - 0.5*c1*s23;",
      "Watchpoint 1: c1 x",
      "Watchpoint 2: c1 y",
      "Watchpoint 3: c1 z",
      "x = NaN",
      "Watchpoint 2: c1 y, changed by line 22",
      "Old value = 0",
      "New value = NaN",
      "c1 line 23, t = 0",
      "  23  z = -s2 - 0.5*c23 - 0.2*s23;",
      "Watchpoint 3: c1 z, changed by line 23",
      "Old value = 0",
      "New value = -0.5",
      "c1 end, t = 0",
      "The run was ended by quit at t = 0",
  };
  EXPECT_EQ(lines_of(r.out), want);
}

// A matrix compares element by element: one element that line 35 changes
// stops the run, the same nine values (the two -0 included) do not.
TEST(DebugSource, WatchOnAMatrixComparesElementByElement) {
  struct Case {
    const char* before;  // J as set at line 35, before it runs
    bool stops;
  };
  // Written as the debugger shows them, so that the old value reads back alike.
  const Case cases[] = {
      {"[-0.29999999999999999 -0.5 -0.5;1.2 -0 -0;0 -1.2 -0.20000000000000001]", false},
      {"[-0.29999999999999999 -0.5 -0.5;1.2 -0 -0;0 -1.2 5]", true},
      // +0 where line 35 gives -0
      {"[-0.29999999999999999 -0.5 -0.5;1.2 0 -0;0 -1.2 -0.20000000000000001]", true},
  };
  for (const Case& c : cases) {
    const ProgramResult r =
        debug({"--stop-time", "0", "--q0", "0,0,0"},
              std::string("break c2 35\nrun\nwatch J\nset J ") + c.before + "\ncontinue\nquit\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> stop =
        lines_from(r.out, "Watchpoint 1: c2 J, changed by line 35", 5);
    if (!c.stops) {
      EXPECT_TRUE(stop.empty()) << r.out;
      EXPECT_NE(r.out.find("The run finished at t = 0 after 1 sample"), std::string::npos) << r.out;
      continue;
    }
    ASSERT_EQ(stop.size(), 5u) << r.out;
    EXPECT_EQ(stop[1], std::string("Old value = ") + c.before);
    EXPECT_EQ(stop[2],
              "New value = [-0.29999999999999999 -0.5 -0.5;1.2 -0 -0;0 -1.2 -0.20000000000000001]");
    EXPECT_EQ(stop[3], "c2 line 40, t = 0");
    EXPECT_EQ(stop[4], "  40  y = pinv(J)*de;");
  }
}

// A watch belongs to one call of the body at a time: each step starts from the
// value the body gives before its first line, so the first line of a step
// that equals the last step's value still counts as a change.
TEST(DebugSource, WatchStartsAfreshInEveryStep) {
  const ProgramResult r = debug({"--stop-time", "0.001", "--solver", "euler"},
                                "break c3 4\nrun\nwatch x\ndelete\ncontinue\ncontinue\nquit\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> changed;
  for (const std::string& line : lines_of(r.out))
    if (line.rfind("Watchpoint 1: c3 x, changed", 0) == 0 || line.rfind("c3 line", 0) == 0)
      changed.push_back(line);
  EXPECT_EQ(changed, (std::vector<std::string>{
                         "Watchpoint 1: c3 x, changed by line 4", "c3 line 5, t = 0",
                         "Watchpoint 1: c3 x, changed by line 4", "c3 line 5, t = 0.001"}))
      << r.out;
}

TEST(DebugSource, DisplayShowsItsVariablesAtEveryStopOfTheirChart) {
  const ProgramResult r =
      debug({"--stop-time", "0", "--q0", "0,0,0"},
            "break c1 21\nrun\ndisplay x\ndisplay u\nstep\nbreak c2 40\ncontinue\n"
            "display de\nbreak c1 entry\nundisplay u\ndisplay\nundisplay\ndisplay\n"
            "quit\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> want = {
      "Breakpoint 1 at c1 line 21",
      "Breakpoint 1, c1 line 21, t = 0",
      "  21  x = -0.3*s1 + c1*c2 + 0.2*c1*c23 - 0.5*c1*s23;",
      "1: x = 0",
      "2: u = [0;0;0]",
      "c1 line 22, t = 0",
      "  22  y = 0.3*c1 + c2*s1 + 0.2*s1*c23 - 0.5*s1*s23;",
      "1: x = 1.2",
      "2: u = [0;0;0]",
      "Breakpoint 2 at c2 line 40",
      // c1's displays are not c2's.
      "Breakpoint 2, c2 line 40, t = 0",
      "  40  y = pinv(J)*de;",
      "3: de = [0;-4.7999999999999998;15]",
      "Breakpoint 3 at c1 entry",
      "Deleted display u",
      "3: de = [0;-4.7999999999999998;15]",
      "Deleted every display",
      "The run was ended by quit at t = 0",
  };
  EXPECT_EQ(lines_of(r.out), want);
}

TEST(DebugSource, WatchAndDisplayRefuseWhatTheyCannotFollow) {
  // c3 runs first in every pass, then c1.
  const ProgramResult r =
      debug(kOneSample,
            "watch x\ndisplay x\nbreak c3 5\nbreak c1 entry\nbreak c1 21\nrun\n"
            "watch t\nwatch nosuch\ndisplay nosuch\nwatch r\nwatch r\nwatch a b\n"
            "continue\nwatch x\ndisplay x\ndisplay u\ncontinue\nwatch u\n"
            "unwatch 9\nundisplay y\nquit\n");
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> want = {
      "error: the run has not started (say run, step or next)",
      "error: the run has not started (say run, step or next)",
      "error: 't' is an input of c3: no line of the script changes it",
      "error: there is no variable 'nosuch' in the current scope",
      "error: there is no variable 'nosuch' in the current scope",
      "error: c3 r is watched already (watchpoint 1)",
      "error: say watch NAME",
      "error: the script's variables exist while it runs: step to a line first",
      "error: 'u' is an input of c1: no line of the script changes it",
      "error: no watchpoint 9",
      "error: no display y",
  };
  EXPECT_EQ(lines_of(r.err), want);
  // At a step entry the block's data items can be displayed: x is output port 1.
  EXPECT_NE(r.out.find("Breakpoint 2, c1 entry, t = 0\n1: x = 0\n2: u = [0;0;0]\n"),
            std::string::npos)
      << r.out;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The tracefile names the three scripts beside it and counts every statement
// line; genhtml renders it and reports the run's line coverage.
TEST(DebugSource, CoverageAsAnLcovTracefileThatGenhtmlRenders) {
  const TemporaryDirectory scratch;
  const std::string dir = scratch.path();
  // Written at a stop at chart 2's line 31 in the first pass: charts 3 and 1
  // have run in full, chart 2 up to line 31 (a line counts once announced).
  const ProgramResult r =
      debug(kOneSample, "break c2 31\nrun\ncoverage --lcov " + dir + "/run.info\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Wrote " + dir + "/run.info and the scripts beside it"), std::string::npos)
      << r.out;
  const std::string trace = file_text(dir + "/run.info");
  EXPECT_NE(
      trace.find("TN:\nSF:" + dir + "/c1.m\nFN:1,fcn\nFNDA:1,fcn\nFNF:1\nFNH:1\nDA:4,1\nDA:5,1\n"),
      std::string::npos)
      << trace;
  EXPECT_NE(trace.find("DA:31,1\nDA:32,0\nDA:33,0\nDA:34,0\nDA:35,0\nDA:40,0\nLF:27\nLH:22\n"
                       "end_of_record\n"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("SF:" + dir +
                       "/c3.m\nFN:1,fcn\nFNDA:1,fcn\nFNF:1\nFNH:1\nDA:3,1\nDA:4,1\nDA:5,1\n"
                       "DA:6,1\nLF:4\nLH:4\nend_of_record\n"),
            std::string::npos)
      << trace;
  const std::vector<std::string> c2 = lines_of(file_text(dir + "/c2.m"));
  ASSERT_EQ(c2.size(), 40u);
  EXPECT_EQ(c2[0], "function y = fcn(u)");
  EXPECT_EQ(c2[39], "y = pinv(J)*de;");

  if (std::system("command -v genhtml >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "lcov is not installed";
  const std::string report = dir + "/genhtml.txt";
  const int status = std::system(
      ("genhtml " + dir + "/run.info -o " + dir + "/html > " + report + " 2>&1").c_str());
  const std::string said = file_text(report);
  EXPECT_EQ(status, 0) << said;
  // 16 + 27 + 4 statement lines, of which chart 2's lines 32 to 40 (five) did not run.
  EXPECT_NE(said.find("lines......: 89.4% (42 of 47 lines)"), std::string::npos) << said;
  EXPECT_NE(said.find("functions..: 100.0% (3 of 3 functions)"), std::string::npos) << said;
  EXPECT_NE(file_text(dir + "/html/index.html").find("89.4"), std::string::npos);
}

// A file name with blanks is written in quotes; "" is an empty name, refused,
// not a file named "" (nor one in the directory the debugger runs in).
TEST(DebugSource, CoverageLcovTakesAQuotedNameWithBlanksAndRefusesAnEmptyOne) {
  const TemporaryDirectory scratch;
  const std::string dir = scratch.path() + "/my runs";
  std::filesystem::create_directory(dir);
  const ProgramResult r = debug(kOneSample, "run\ncoverage --lcov \"" + dir +
                                                "/run 1.info\"\ncoverage --lcov \"\"\n"
                                                "coverage --lcov ''\ncoverage --lcov \"" +
                                                dir + "/x\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("Wrote " + dir + "/run 1.info and the scripts beside it"), std::string::npos)
      << r.out;
  EXPECT_NE(file_text(dir + "/run 1.info").find("SF:" + dir + "/c1.m\n"), std::string::npos);
  EXPECT_NE(file_text(dir + "/c2.m"), "");
  const std::vector<std::string> want = {
      "error: not a file name: ''",
      "error: not a file name: ''",
      "error: the quote \" at column 17 is not closed",
  };
  EXPECT_EQ(lines_of(r.err), want);
  EXPECT_FALSE(std::filesystem::exists("\"\""))
      << "a file named \"\" in " << std::filesystem::current_path();
  EXPECT_FALSE(std::filesystem::exists(dir + "/x"));
}

TEST(DebugSource, CoverageLcovRefusesToOverwriteOtherFiles) {
  const TemporaryDirectory scratch;
  const std::string dir = scratch.path();
  std::ofstream(dir + "/c2.m") << "% someone's own c2.m\n";
  const ProgramResult r =
      debug(kOneSample, "run\ncoverage --lcov " + dir + "/run.info\ncoverage --lcov " + dir +
                            "/missing/run.info\ncoverage --lcov\n"
                            "coverage --lcov " +
                            dir + "/c1.m\n");
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> want = {
      "error: cannot write " + dir + "/run.info: " + dir +
          "/c2.m is there and is not c2's script (not overwritten)",
      "error: cannot write " + dir + "/missing/run.info: there is no directory " + dir + "/missing",
      "error: say coverage, or coverage --lcov FILE",
      "error: cannot write " + dir + "/c1.m: that is where c1's script goes",
  };
  EXPECT_EQ(lines_of(r.err), want);
  EXPECT_EQ(file_text(dir + "/c2.m"), "% someone's own c2.m\n");
  EXPECT_FALSE(std::ifstream(dir + "/run.info").good());
  EXPECT_FALSE(std::ifstream(dir + "/c1.m").good());
}

}  // namespace
}  // namespace cli_tools
