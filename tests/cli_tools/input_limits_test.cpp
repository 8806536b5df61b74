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
      {"a NUL byte", std::string("0 0 0\0 5 5 5\n1 1 1\n", 18),
       "varnholt eval: line 1: contains a NUL byte", 0},
      {"a NUL byte on line 2", std::string("0 0 0\n1 1\0 1\n", 14),
       "varnholt eval: line 2: contains a NUL byte", 1},
      {"a long line", "0 0 0\n" + kLongLine + "\n1 1 1\n",
       "varnholt eval: line 2: longer than 1 MiB", 1},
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
    const ProgramResult r =
        run_command({"timeout", "60", "bash", "-c", c.pipeline, VARNHOLT_CLI_PATH});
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
  EXPECT_NE(r.err.find("--commands: " + dir.path() + " is a directory"), std::string::npos)
      << r.err;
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
    EXPECT_NE(r.err.find(std::string(78, 'x') + "...' (500"), std::string::npos)
        << c.name << "\n"
        << r.err.substr(0, 300);
    EXPECT_LT(r.err.size() + r.out.size(), 4000u) << c.name << ": the text was echoed whole";
  }
}

TEST(InputLimits, NumbersAndListsReadTheSameInEveryCommand) {
  // A subnormal is a finite number everywhere.
  EXPECT_EQ(run_varnholt({"eval", "c1", "1e-320", "0", "0"}).exit_code, 0);
  TemporaryDirectory dir;
  const ProgramResult sim =
      run_varnholt({"simulate", "--stop-time", "0", "--gain", "1e-320", "--q0", "4.9e-324,0,0",
                    "--no-plot", "--out", dir.path() + "/out"});
  EXPECT_EQ(sim.exit_code, 0) << sim.err;
  // An empty element between commas is named.
  const ProgramResult empty = run_varnholt({"eval", "c1", "1,,3"});
  EXPECT_EQ(empty.exit_code, 2);
  EXPECT_NE(empty.err.find("element 2 is empty"), std::string::npos) << empty.err;
  // The count of steps is exact.
  const ProgramResult steps =
      run_varnholt({"simulate", "--stop-time", "10000.001", "--out", dir.path() + "/o"});
  EXPECT_EQ(steps.exit_code, 2);
  EXPECT_NE(steps.err.find("the run would take 10000001 steps; at most 10000000 are allowed"),
            std::string::npos)
      << steps.err;
  // However many digits the count has (2*pi / 1e-300: 301), the message is whole.
  const ProgramResult huge =
      run_varnholt({"simulate", "--step", "1e-300", "--out", dir.path() + "/o"});
  EXPECT_EQ(huge.exit_code, 2);
  const std::string said = lines_of(huge.err).at(0);
  const std::string before = "varnholt simulate: the run would take ",
                    after = " steps; at most 10000000 are allowed";
  ASSERT_EQ(said.rfind(before, 0), 0u) << said;
  ASSERT_GT(said.size(), before.size() + after.size());
  EXPECT_EQ(said.substr(said.size() - after.size()), after) << said;
  const std::string digits = said.substr(before.size(), said.size() - before.size() - after.size());
  EXPECT_EQ(digits.size(), 301u) << digits;
  EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << digits;
  EXPECT_EQ(digits.rfind("6283185307179586", 0), 0u) << digits;
  // A decimal beyond the range is no value for a variable.
  const ProgramResult set =
      run_varnholt({"debug", "--stop-time", "0", "--q0", "0.1,0.2,0.3"},
                   "break c1 21\nrun\nset c1 1e400\nprint c1\nset c1 [1 -1e999]\n");
  EXPECT_EQ(lines_of(set.err),
            (std::vector<std::string>{
                "error: '1e400' is out of the range of a double (Inf is written Inf)",
                "error: '-1e999' is out of the range of a double (Inf is written Inf)"}));
  EXPECT_EQ(set.out.find("Inf"), std::string::npos) << set.out;
}

// One reader of numbers for every tool: a decimal beyond the range of a
// double names none and is refused by each (Inf is written Inf); one below
// it is the zero it rounds to for each.
TEST(InputLimits, EveryToolReadsADecimalOutOfRangeAlike) {
  const std::string kOutOfRange = "'1e999' is out of the range of a double (Inf is written Inf)";
  const ProgramResult eval = run_varnholt({"eval", "c3", "1e999"});
  EXPECT_EQ(eval.exit_code, 2);
  EXPECT_EQ(lines_of(eval.err).at(0), "varnholt eval: " + kOutOfRange);
  const ProgramResult batch = run_varnholt({"eval", "--batch", "c3"}, "1e999\n1e-400\n0\n");
  EXPECT_EQ(batch.exit_code, 2);
  const std::vector<std::string> answers = lines_of(batch.out);
  ASSERT_EQ(answers.size(), 3u) << batch.out;
  EXPECT_EQ(answers[0], "error: line 1: " + kOutOfRange);
  EXPECT_EQ(answers[1], answers[2]);
  const ProgramResult debug = run_varnholt({"debug", "--stop-time", "0"},
                                           "break c1 21 if t < 1e999\nbreak c1 21 if t == 1e-400\n"
                                           "run\nset c1 1e999\nset c1 1e-400\nprint c1\n");
  EXPECT_EQ(lines_of(debug.err),
            (std::vector<std::string>{"error: " + kOutOfRange +
                                          "; a condition reads 'if t OP VALUE' with OP "
                                          "one of < <= > >= == !=",
                                      "error: " + kOutOfRange}));
  EXPECT_NE(debug.out.find("Breakpoint 1, c1 line 21, t = 0\n"), std::string::npos) << debug.out;
  EXPECT_NE(debug.out.find("c1 = 0\n"), std::string::npos) << debug.out;
  const ProgramResult option = run_varnholt({"simulate", "--gain", "1e999"});
  EXPECT_EQ(option.exit_code, 2);
  EXPECT_EQ(lines_of(option.err).at(0),
            "varnholt simulate: --gain: '1e999' is not a finite number");
}

}  // namespace
}  // namespace cli_tools
