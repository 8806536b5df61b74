// Input that must not be cut short silently or grow without bound: lines
// with a NUL byte or longer than 1 MiB, endless input, a directory given as
// a commands file; and messages that quote a user's text keep it short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli_tools/program_run.h"

namespace cli_tools {
namespace {

const std::string kLongLine = std::string((1 << 20) + 1, '1');

TEST(InputLimits, EvalBatchRefusesALineWithANulByteOrOverOneMebibyte) {
  struct Case {
    const char* name;
    std::string input;
    const char* message;
    size_t answers;  // lines answered before the refused one
  };
  const Case cases[] = {
      {"a NUL byte", std::string("0 0 0\0 5 5 5\n1 1 1\n", 18), "varnholt eval: line 1: contains a NUL byte", 0},
      {"a NUL byte on line 2", std::string("0 0 0\n1 1\0 1\n", 14), "varnholt eval: line 2: contains a NUL byte", 1},
      {"a long line", "0 0 0\n" + kLongLine + "\n1 1 1\n", "varnholt eval: line 2: longer than 1 MiB", 1},
      {"a long last line", "0 0 0\n" + kLongLine, "varnholt eval: line 2: longer than 1 MiB", 1},
  };
  for (const Case& c : cases) {
    const ProgramResult r = run_varnholt({"eval", "--batch", "c1"}, c.input);
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_EQ(lines_of(r.err), std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(lines_of(r.out).size(), c.answers) << c.name << "\n" << r.out;
  }
  // Exactly 1 MiB is still a line (that cannot be read as inputs).
  const ProgramResult r = run_varnholt({"eval", "--batch", "c1"}, std::string(1 << 20, '1') + "\n");
  EXPECT_EQ(r.exit_code, 2) << r.err;
  ASSERT_EQ(lines_of(r.out).size(), 1u);
  EXPECT_LT(r.out.size(), 200u) << "the line was echoed whole";
}

// Endless input ends at once: /dev/zero (a NUL in its first byte) and an
// endless line without a newline.
TEST(InputLimits, EndlessInputEndsTheBatch) {
  const struct {
    const char* pipeline;
    const char* message;
  } cases[] = {
      {"\"$0\" eval --batch c1 < /dev/zero", "line 1: contains a NUL byte"},
      {"yes 0 | tr -d '\\n' | \"$0\" eval --batch c1", "line 1: longer than 1 MiB"},
  };
  for (const auto& c : cases) {
    const ProgramResult r = run_command({"timeout", "60", "bash", "-c", c.pipeline, VARNHOLT_CLI_PATH});
    EXPECT_EQ(r.exit_code, 1) << c.pipeline << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.pipeline << "\n" << r.err;
  }
}

TEST(InputLimits, TheDebuggerRefusesSuchACommandAndGoesOn) {
  const std::string commands =
      std::string("break c2 4\0junk\n", 16) + "break " + kLongLine + "\n" + "info breakpoints\n";
  const ProgramResult r = run_varnholt({"debug", "--stop-time", "0"}, commands);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(lines_of(r.err), (std::vector<std::string>{"error: line 1: contains a NUL byte",
                                                        "error: line 2: longer than 1 MiB"}));
  EXPECT_NE(r.out.find("No breakpoints"), std::string::npos) << r.out;
}

TEST(InputLimits, ADirectoryAsTheCommandsFileIsRefused) {
  TemporaryDirectory dir;
  const ProgramResult r = run_varnholt({"debug", "--commands", dir.path()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("--commands: " + dir.path() + " is a directory"), std::string::npos) << r.err;
}

// A huge offending text is quoted by its first 80 characters only.
TEST(InputLimits, MessagesQuoteAtMostEightyCharacters) {
  const std::string junk(5000, 'x');
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string input;
  } cases[] = {
      {"eval input", {"eval", "c1", junk, "0", "0"}, ""},
      {"eval chart", {"eval", junk}, ""},
      {"query option", {"query", "--" + junk}, ""},
      {"simulate option", {"simulate", "--" + junk}, ""},
      {"debug command", {"debug", "--stop-time", "0"}, junk + "\n"},
      {"debug print", {"debug", "--stop-time", "0"}, "break c1 entry\nrun\nprint " + junk + "\n"},
      {"unknown command", {junk}, ""},
  };
  for (const auto& c : cases) {
    const ProgramResult r = run_varnholt(c.args, c.input);
    EXPECT_NE(r.err.find(std::string(78, 'x') + "...' (500"), std::string::npos) << c.name << "\n"
                                                                               << r.err.substr(0, 300);
    EXPECT_LT(r.err.size() + r.out.size(), 4000u) << c.name << ": the text was echoed whole";
  }
}

TEST(InputLimits, NumbersAndListsReadTheSameInEveryCommand) {
  // A subnormal is a finite number everywhere.
  EXPECT_EQ(run_varnholt({"eval", "c1", "1e-320", "0", "0"}).exit_code, 0);
  TemporaryDirectory dir;
  const ProgramResult sim = run_varnholt({"simulate", "--stop-time", "0", "--gain", "1e-320", "--q0",
                                          "4.9e-324,0,0", "--no-plot", "--out", dir.path() + "/out"});
  EXPECT_EQ(sim.exit_code, 0) << sim.err;
  // An empty element between commas is named.
  const ProgramResult empty = run_varnholt({"eval", "c1", "1,,3"});
  EXPECT_EQ(empty.exit_code, 2);
  EXPECT_NE(empty.err.find("element 2 is empty"), std::string::npos) << empty.err;
  // The count of steps is exact.
  const ProgramResult steps = run_varnholt({"simulate", "--stop-time", "10000.001", "--out", dir.path() + "/o"});
  EXPECT_EQ(steps.exit_code, 2);
  EXPECT_NE(steps.err.find("the run would take 10000001 steps; at most 10000000 are allowed"), std::string::npos)
      << steps.err;
  // A decimal beyond the range is no value for a variable.
  const ProgramResult set = run_varnholt({"debug", "--stop-time", "0", "--q0", "0.1,0.2,0.3"},
                                         "break c1 21\nrun\nset c1 1e400\nprint c1\nset c1 [1 -1e999]\n");
  EXPECT_EQ(lines_of(set.err), (std::vector<std::string>{
                                   "error: '1e400' is out of the range of a double (Inf is written Inf)",
                                   "error: '-1e999' is out of the range of a double (Inf is written Inf)"}));
  EXPECT_EQ(set.out.find("Inf"), std::string::npos) << set.out;
}

}  // namespace
}  // namespace cli_tools
