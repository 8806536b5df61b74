// varnholt view and simulate's view.html, through the program: the same run
// gives the same page from the run and from its trace; --no-view leaves no
// older page behind; what is refused is refused with its reason, before or
// without touching the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/files/trace.h"
#include "tests/support/programs.h"

namespace {

using testsupport::ProgramRun;
using testsupport::read_file;
using testsupport::ScratchDir;

// Takes the arguments by value because it puts the program's path in front of them before the run;
// a test reads what came of it from the result's exit_code, out and err.
ProgramRun varnholt(std::vector<std::string> args) {
  args.insert(args.begin(), VARNHOLT_PROGRAM_PATH);
  return testsupport::run_argv(args);
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// The stream is a temporary, closed at the end of the statement, so the text is on disk before the
// next program run reads it. Binary mode keeps each '\n' one byte.
void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Everything in `dir`, temporaries included.
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  // A directory is iterated in no specified order; sorted, two listings can be compared with ==.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ViewCommand, TheRunsPageIsThePageOfItsTrace) {
  ScratchDir dir;
  const ProgramRun run =
      varnholt({"simulate", "--stop-time", "0.5", "--no-plot", "--out", dir / "run"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("view: " + dir / "run/view.html"), std::string::npos) << run.out;
  const std::string page = read_file(dir / "run/view.html");
  // Stops the test here if the page is missing or a stub, so that the comparison below can't pass
  // on two empty texts.
  ASSERT_GT(page.size(), 100000u);
  // With position 0, rfind can match only at the very start, which makes this a prefix test.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  // The trace's 14 columns hold neither solver nor gain, so the view command below must be given
  // these same two values for the pages to agree.
  EXPECT_NE(page.find("\"solver\":\"rk4\",\"gain\":20"), std::string::npos);

  const ProgramRun same = varnholt(
      {"view", dir / "run/trace.csv", "--solver", "rk4", "--gain=20", "--out", dir / "same.html"});
  ASSERT_EQ(same.exit_code, 0) << same.err;
  // 501 samples are 500 steps and the first sample; as many frames as samples means that none was
  // dropped in the reduction.
  EXPECT_EQ(same.out, "view: " + dir / "same.html" + " (501 samples, 501 frames)\n");
  // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both pages in full on a failure.
  EXPECT_TRUE(read_file(dir / "same.html") == page)
      << "the page of the trace differs from the run's";

  // Without --out the page goes beside the trace; without the settings the
  // header says the trace does not record them.
  const ProgramRun beside = varnholt({"view", dir / "run/trace.csv"});
  ASSERT_EQ(beside.exit_code, 0) << beside.err;
  EXPECT_NE(read_file(dir / "run/trace.html").find("\"solver\":null,\"gain\":null"),
            std::string::npos);
}

TEST(ViewCommand, NoViewRemovesTheOlderRunsPage) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "run");
  // Any text will do: the test needs only a file under the page's name before the run starts.
  write_text(dir / "run/view.html", "an earlier run's page");
  const ProgramRun run =
      varnholt({"simulate", "--stop-time", "0.1", "--no-plot", "--no-view", "--out", dir / "run"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_FALSE(exists(dir / "run/view.html"));
  EXPECT_NE(run.out.find("view: no view (--no-view); the older " + dir / "run/view.html" +
                         " was removed"),
            std::string::npos)
      << run.out;
}

TEST(ViewCommand, WhatIsRefusedLeavesThePageAsItWas) {
  ScratchDir dir;
  const std::string header = std::string(sim::kTraceCsvHeader) + "\n";
  // One valid row of 14 fields. The last is the distance between the points in fields 8 to 10 and
  // 11 to 13: sqrt(0.3^2 + 0.5^2) = 0.583, written 0.58.
  write_text(dir / "trace.csv", header + "0,0,0,0,0,0,0,1.2,0.3,-0.5,1.2,0,0,0.58\n");
  write_text(dir / "short.csv", header + "0,0,0,0,0,0,0,1.2,0.3,-0.5,1.2,0,0,0.58\n1,2,3\n");
  write_text(dir / "header.csv", header);
  // Both rows parse; the second is refused for repeating time 0, by the code that takes the rows,
  // and the reader puts the path and line before that reason.
  write_text(
      dir / "again.csv",
      header +
          "0,0,0,0,0,0,0,1.2,0.3,-0.5,1.2,0,0,0.58\n0,0,0,0,0,0,0,1.2,0.3,-0.5,1.2,0,0,0.58\n");
  write_text(dir / "page.html", "the page before");
  // Exit code 2 goes with a command line that is refused, 1 with a trace that can't be read or
  // used. The message need only occur somewhere in the error output.
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  } cases[] = {
      {{}, 2, "which trace? give its CSV file"},
      {{dir / "trace.csv", dir / "short.csv"}, 2, "one trace only"},
      {{dir / "trace.csv", "--frames"}, 2, "unknown option '--frames'"},
      {{dir / "trace.csv", "--solver", "rk5"}, 2, "--solver: 'rk5' is not a solver"},
      {{dir / "trace.csv", "--gain", "fast"}, 2, "--gain: 'fast' is not a finite number"},
      {{dir / "trace.csv", "--out"}, 2, "--out needs a value"},
      {{dir / "trace.csv", "--out", dir / "trace.csv"}, 2, "is the trace itself"},
      {{dir / "trace.csv", "--out", dir / "no/page.html"}, 2, "does not exist"},
      {{dir / "short.csv", "--out", dir / "page.html"},
       1,
       "short.csv:3: expected 14 fields, found 3"},
      {{dir / "header.csv", "--out", dir / "page.html"},
       1,
       "header.csv: the trace holds no sample"},
      {{dir / "again.csv", "--out", dir / "page.html"},
       1,
       "again.csv:3: the sample time 0 is not after the one before it, 0"},
      {{dir / "missing.csv", "--out", dir / "page.html"}, 1, "cannot read " + dir / "missing.csv"},
  };
  // Listed once all inputs are written, so that any further name, such as a temporary or a
  // trace.html from a case without --out, shows as a difference.
  const std::vector<std::string> before = entries(dir.path());
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "view");
    const ProgramRun run = varnholt(args);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.message << "\n" << run.err;
    EXPECT_EQ(run.err.rfind("varnholt view: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(read_file(dir / "page.html"), "the page before") << c.message;
    // Compares names only; the check above covers the old page's content.
    EXPECT_EQ(entries(dir.path()), before) << c.message << ": a file was left";
  }
}

}  // namespace
