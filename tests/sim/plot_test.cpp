// The plot: drawn by gnuplot into a PNG, in any directory a user may name,
// leaving no temporary file behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sim/engine/error.h"
#include "sim/files/plot.h"
#include "sim/files/png_check.h"
#include "tests/sim/sim_support.h"

namespace {

TEST(Plot, QuotingForGnuplot) {
  const struct {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"plot.png", "'plot.png'"}, {"it's", "'it''s'"}, {"", "''"}, {"a\"b$c\\", "'a\"b$c\\'"}};
  for (const auto& c : cases) EXPECT_EQ(sim::gnuplot_quote(c.text), c.quoted);
}

TEST(Plot, DrawsAPngInADirectoryWithAnAwkwardName) {
  if (!simtest::on_path("gnuplot")) GTEST_SKIP() << "gnuplot is not installed";
  simtest::ScratchDir scratch;
  // Quotes, blanks, a command substitution and a newline: none may reach a
  // shell or the gnuplot script.
  const std::string dir = scratch / "it's a \"plot\" $(touch pwned)\n;dir";
  std::filesystem::create_directory(dir);
  std::vector<sim::TraceRow> rows(500);
  for (size_t i = 0; i < rows.size(); ++i) {
    const double t = 0.01 * static_cast<double>(i);
    rows[i] = {t,
               {},
               {},
               {1.2 * std::cos(t) + 0.1 * std::exp(-t), 1.2 * std::sin(t), 0},
               {1.2 * std::cos(t), 1.2 * std::sin(t), 0},
               i == 3 ? 0.0 : 0.1 * std::exp(-20 * t)};
  }
  ASSERT_EQ(sim::write_plot(dir + "/plot.png", rows), sim::PlotOutcome::kWritten);
  const std::string png = simtest::read_file(dir + "/plot.png");
  ASSERT_GT(png.size(), 1000u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::vector<std::string> left;
  for (auto& e : std::filesystem::directory_iterator(dir))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"plot.png"});
  EXPECT_FALSE(simtest::exists(scratch / "pwned"));
  EXPECT_FALSE(simtest::exists("pwned"));
}

// gnuplot exits with success when its write fails: its PNG is checked whole.
TEST(Plot, OnlyAWholePngPassesTheCheck) {
  ASSERT_TRUE(simtest::on_path("gnuplot"))
      << "gnuplot is not installed (scripts/install-deps.sh installs it)";
  simtest::ScratchDir dir;
  std::vector<sim::TraceRow> rows(50);
  for (size_t i = 0; i < rows.size(); ++i)
    rows[i] = {0.01 * static_cast<double>(i), {}, {}, {1, 0, 0}, {1, 0.1, 0}, 0.1};
  ASSERT_EQ(sim::write_plot(dir / "plot.png", rows), sim::PlotOutcome::kWritten);
  const std::string png = simtest::read_file(dir / "plot.png");
  const size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  std::string flipped = png;
  flipped[idat + 10] = static_cast<char>(flipped[idat + 10] ^ 1);
  const struct {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"whole", png, nullptr},
      {"empty", "", "no PNG signature"},
      {"the signature only", png.substr(0, 8), "no IEND chunk"},
      {"cut inside a chunk", png.substr(0, png.size() / 2), "a chunk longer than the file"},
      {"cut before IEND", png.substr(0, png.size() - 12), "no IEND chunk"},
      {"cut inside IEND", png.substr(0, png.size() - 3), "a chunk cut short"},
      {"a damaged byte", flipped, "a damaged IDAT chunk (CRC)"},
      {"bytes after IEND", png + "x", "bytes after the IEND chunk"},
      {"another signature", "\x89PNX" + png.substr(4), "no PNG signature"},
  };
  for (const auto& c : cases) {
    std::string why;
    const bool whole =
        sim::check_png(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &why);
    EXPECT_EQ(whole, c.why == nullptr) << c.name << ": " << why;
    if (c.why) {
      EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
  }
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<sim::TraceRow> circle_rows(size_t n) {
  std::vector<sim::TraceRow> rows(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = 1e-3 * static_cast<double>(i);
    rows[i] = {t,
               {},
               {},
               {1.2 * std::cos(t), 1.2 * std::sin(t), std::sin(5 * t)},
               {1.2 * std::cos(t), 1.2 * std::sin(t), std::sin(5 * t)},
               1e-10 + 0.5 * std::exp(-20 * t)};
  }
  return rows;
}

// A plot started before the run and given the trace after it; one left
// before its end (a later file of the run failed) stops gnuplot and leaves
// neither its PNG's temporary nor the scratch file of its points.
TEST(Plot, AJobStartedBeforeTheRunDrawsAfterItOrLeavesNothing) {
  ASSERT_TRUE(simtest::on_path("gnuplot"))
      << "gnuplot is not installed (scripts/install-deps.sh installs it)";
  simtest::ScratchDir dir;
  const std::vector<sim::TraceRow> rows = circle_rows(6285);
  {
    sim::PlotJob job(dir / "plot.png");
    sim::PlotOutcome outcome;
    job.draw(rows);
    std::unique_ptr<sim::AtomicFile> png = job.finish(&outcome);
    ASSERT_EQ(outcome, sim::PlotOutcome::kWritten);
    ASSERT_NE(png, nullptr);
    png->rename_into_place();
  }
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"plot.png"});
  std::filesystem::remove(dir / "plot.png");
  for (bool drawn : {false, true}) {
    SCOPED_TRACE(drawn ? "left after drawing" : "left before drawing");
    {
      sim::PlotJob job(dir / "plot.png");
      if (drawn) job.draw(rows);
    }
    EXPECT_TRUE(entries(dir.path()).empty());
  }
  // With fewer than two samples there is nothing to draw, and nothing is left.
  {
    sim::PlotJob job(dir / "plot.png");
    job.draw(circle_rows(1));
    sim::PlotOutcome outcome;
    EXPECT_EQ(job.finish(&outcome), nullptr);
    EXPECT_EQ(outcome, sim::PlotOutcome::kTooFewSamples);
  }
  EXPECT_TRUE(entries(dir.path()).empty());
}

// A plot whose points cannot be written stops gnuplot before it removes the
// PNG's temporary: a gnuplot still starting up would read its `set output`
// after the removal and make the temporary anew. A stand-in gnuplot tells its
// process id; a file-size limit fails the points.
TEST(Plot, APlotThatFailsStopsGnuplotBeforeRemovingItsTemporary) {
  simtest::ScratchDir bin, dir;
  const std::string pid_file = bin / "pid";
  std::ofstream(bin / "gnuplot") << "#!/bin/sh\necho $$ > '" << pid_file
                                 << "'\nexec /bin/cat > /dev/null\n";
  std::filesystem::permissions(bin / "gnuplot", std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  const std::string saved_path = path ? path : "";
  ::setenv("PATH", bin.path().c_str(), 1);
  auto job = std::make_unique<sim::PlotJob>(dir / "plot.png");
  ::setenv("PATH", saved_path.c_str(), 1);
  pid_t pid = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (pid <= 0 && std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(pid_file);
    if (!(in >> pid)) pid = 0, ::usleep(10000);
  }
  ASSERT_GT(pid, 0) << "the stand-in gnuplot did not start within 60 s";

  rlimit saved_limit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  rlimit small = saved_limit;
  small.rlim_cur = 64;
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(job->draw(circle_rows(100)), sim::Error);
  ::setrlimit(RLIMIT_FSIZE, &saved_limit);
  std::signal(SIGXFSZ, previous);
  EXPECT_NE(::kill(pid, 0), 0) << "gnuplot still runs, and its temporary is removed";
  job.reset();
  EXPECT_TRUE(entries(dir.path()).empty());
}

TEST(Plot, NeedsTwoSamples) {
  simtest::ScratchDir dir;
  EXPECT_EQ(sim::write_plot(dir / "plot.png", std::vector<sim::TraceRow>(1)),
            sim::PlotOutcome::kTooFewSamples);
  EXPECT_FALSE(simtest::exists(dir / "plot.png"));
}

}  // namespace
