// The I/O failure sweep: simulate (with its state file), query --mat and
// eval --batch run under a file-size limit of N bytes, for N from 0 up past
// the largest file they write, in steps finer than their writes, so that every
// write of every file fails in turn (EFBIG, as a full disk fails it). For every
// N the command either succeeds with every file whole (Octave loads the MAT
// files and their values equal the CSV's), or it exits non-zero naming the
// file, and every earlier file is as it was, byte for byte, with no temporary
// left behind.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "sim/files/mat_file.h"
#include "sim/files/mx_digest.h"
#include "tests/sim/octave_check.h"
#include "tests/sim/sim_support.h"

namespace {

using simtest::ProgramRun;

// The limits to try: every `fine` bytes up to `coarse_from`, then every
// `coarse` bytes, until one at or past `largest`.
std::vector<long> limits(long largest, long fine, long coarse_from, long coarse) {
  std::vector<long> n;
  for (long v = 0;; v += v < coarse_from ? fine : coarse) {
    n.push_back(v);
    if (v >= largest) break;
  }
  return n;
}

long size_of(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<long>(size);
}

// The files of a set, and their bytes before a command ran.
struct Snapshot {
  std::vector<std::string> paths;
  std::vector<std::string> bytes;
  explicit Snapshot(std::vector<std::string> p) : paths(std::move(p)) {
    for (const std::string& f : paths) bytes.push_back(simtest::read_file(f));
  }
  // The file that differs from its earlier bytes, or "".
  std::string changed() const {
    for (size_t i = 0; i < paths.size(); ++i)
      if (simtest::read_file(paths[i]) != bytes[i]) return paths[i];
    return "";
  }
};

bool names_one_of(const std::string& err, const std::vector<std::string>& paths) {
  for (const std::string& p : paths)
    if (err.find("cannot write " + p + ":") != std::string::npos) return true;
  return false;
}

// A PNG's last chunk: IEND, empty, with its fixed CRC.
bool ends_whole(const std::string& png) {
  static const std::string kIend("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  return png.size() > 8 + 12 && png.compare(png.size() - 12, 12, kIend) == 0;
}

struct SimulateCase {
  const char* name;
  std::vector<std::string> options;
  long fine, coarse_from, coarse;
};

TEST(IoFailureSweep, SimulateReplacesNothingUnlessEveryFileIsWhole) {
  ASSERT_FALSE(simtest::octave_program().empty())
      << "Octave is not installed (scripts/install-deps.sh installs it)";
  // A single sample makes trace.mat and the state larger than the CSV, so
  // that their writes fail after the CSV's succeeded; four samples give a
  // plot, the largest file but for the view, whose page (some 600 kB of
  // script) is swept in coarse steps on its own.
  const SimulateCase cases[] = {
      {"one sample, with its state",
       {"--stop-time", "0", "--no-plot", "--no-view"},
       64,
       1 << 30,
       0},
      {"four samples, with the plot", {"--stop-time", "0.003", "--no-view"}, 64, 1536, 1024},
      {"four samples, with the view", {"--stop-time", "0.003", "--no-plot"}, 64, 1536, 65536},
  };
  long tried = 0;
  for (const SimulateCase& c : cases) {
    simtest::ScratchDir dir;
    const std::string out = dir / "out", state = dir / "state.mat";
    // The earlier run: other samples and another state, so that a replaced
    // file shows.
    std::vector<std::string> earlier{"simulate", "--stop-time",  "0.002", "--out",
                                     out,        "--save-state", state};
    ASSERT_EQ(simtest::run_program(earlier).exit_code, 0);
    const bool plots =
        std::find(c.options.begin(), c.options.end(), "--no-plot") == c.options.end();
    const std::vector<std::string> files{out + "/trace.csv", out + "/trace.mat", state,
                                         out + "/plot.png", out + "/view.html"};
    const Snapshot before(files);
    std::vector<std::string> args{"simulate", "--out", out, "--save-state", state};
    args.insert(args.end(), c.options.begin(), c.options.end());

    // The sizes the files come to, from a run without a limit elsewhere.
    simtest::ScratchDir sizes;
    std::vector<std::string> probe{"simulate", "--out", sizes / "out", "--save-state",
                                   sizes / "s.mat"};
    probe.insert(probe.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(simtest::run_program(probe).exit_code, 0);
    long largest = 0;
    for (const char* f :
         {"out/trace.csv", "out/trace.mat", "s.mat", "out/plot.png", "out/view.html"})
      largest = std::max(largest, size_of(sizes / f));
    const long coarse = c.coarse > 0 ? c.coarse : c.fine;

    bool succeeded = false;
    for (long n : limits(largest, c.fine, c.coarse_from, coarse)) {
      ++tried;
      const ProgramRun run = simtest::run_program_limited(args, n);
      const std::string at = std::string(c.name) + ", limit " + std::to_string(n) + ": ";
      std::string left;
      for (const std::string& d : {out, dir.path()})
        for (const std::string& e : simtest::hidden_entries(d)) left += " " + d + "/" + e;
      EXPECT_EQ(left, "") << at << "a temporary was left behind";
      if (run.exit_code == 0) {
        succeeded = true;
        EXPECT_GE(n, largest) << at << "succeeded below the largest file's size";
        EXPECT_EQ(simtest::octave_trace_disagreement(out, state), "") << at;
        if (plots) {
          EXPECT_TRUE(ends_whole(simtest::read_file(out + "/plot.png"))) << at;
        }
        break;  // every larger limit succeeds alike
      }
      EXPECT_EQ(run.exit_code, 1) << at << run.err;
      EXPECT_TRUE(names_one_of(run.err, files)) << at << run.err;
      EXPECT_EQ(before.changed(), "") << at << "an earlier file was replaced\n" << run.err;
    }
    EXPECT_TRUE(succeeded) << c.name << ": no limit let the run succeed";
  }
  std::printf("simulate: %ld file-size limits tried\n", tried);
}

// One MATLAB value as the file holds it.
std::string answer_digest(const std::string& path) {
  sim::MatReader reader(path);
  sim::MatVarPtr var = reader.read("ans");
  if (!var) return "";
  sim::MxDigest digest;
  digest.add(sim::from_matvar(var.get(), "ans").get());
  return digest.hex();
}

TEST(IoFailureSweep, QueryMatReplacesNothingUnlessTheFileIsWhole) {
  simtest::ScratchDir dir;
  const std::string mat = dir / "ans.mat";
  const std::vector<std::string> query{
      "query", "--mat", mat, "get_autoinheritance_info", "Varnholt", "1", "Mh9XJCXlJ7egoxlpbLzT4G"};
  ASSERT_EQ(simtest::run_program(query).exit_code, 0);
  const std::string expected = answer_digest(mat);
  const long size = size_of(mat);
  ASSERT_GT(size, 1000);
  // The earlier file: another answer.
  ASSERT_EQ(simtest::run_program({"query", "--mat", mat, "sf_get_check_sum"}).exit_code, 0);
  const Snapshot before({mat});
  long tried = 0;
  for (long n : limits(size, 64, 1 << 30, 64)) {
    ++tried;
    const ProgramRun run = simtest::run_program_limited(query, n);
    const std::string at = "limit " + std::to_string(n) + ": ";
    EXPECT_TRUE(simtest::hidden_entries(dir.path()).empty()) << at << "a temporary was left behind";
    if (run.exit_code == 0) {
      EXPECT_GE(n, size) << at;
      EXPECT_EQ(answer_digest(mat), expected) << at;
      break;
    }
    EXPECT_EQ(run.exit_code, 1) << at << run.err;
    EXPECT_TRUE(names_one_of(run.err, {mat})) << at << run.err;
    EXPECT_EQ(before.changed(), "") << at << run.err;
  }
  EXPECT_EQ(answer_digest(mat), expected) << "no limit let the query succeed";
  std::printf("query --mat: %ld file-size limits tried\n", tried);
}

TEST(IoFailureSweep, EvalBatchStopsAtTheFirstAnswerItCannotWrite) {
  simtest::ScratchDir dir;
  const std::string inputs = dir / "inputs.txt", answers = dir / "answers.txt";
  {
    std::ofstream in(inputs);
    for (int i = 0; i < 2000; ++i) in << i * 1e-3 << " " << -i * 2e-3 << " 0.5\n";
  }
  ASSERT_EQ(
      simtest::run_program_limited({"eval", "--batch", "c1"}, 1L << 30, answers, inputs).exit_code,
      0);
  const std::string all = simtest::read_file(answers);
  const long size = static_cast<long>(all.size());
  long tried = 0;
  for (long n : limits(size, 4096, 1 << 30, 4096)) {
    ++tried;
    const ProgramRun run =
        simtest::run_program_limited({"eval", "--batch", "c1"}, n, answers, inputs);
    const std::string got = simtest::read_file(answers);
    const std::string at = "limit " + std::to_string(n) + ": ";
    if (run.exit_code == 0) {
      EXPECT_GE(n, size) << at;
      EXPECT_EQ(got, all) << at;
      break;
    }
    EXPECT_EQ(run.exit_code, 1) << at << run.err;
    EXPECT_NE(run.err.find("varnholt eval: cannot write standard output: File too large"),
              std::string::npos)
        << at << run.err;
    // What did go out is the answers' beginning, and the batch stopped there.
    EXPECT_EQ(all.compare(0, got.size(), got), 0) << at;
    EXPECT_LE(static_cast<long>(got.size()), n) << at;
  }
  std::printf("eval --batch: %ld file-size limits tried\n", tried);
}

}  // namespace
