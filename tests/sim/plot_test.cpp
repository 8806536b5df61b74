// The plot: drawn by gnuplot into a PNG, in any directory a user may name,
// leaving no temporary file behind.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "sim/plot.h"
#include "tests/sim/sim_support.h"

namespace {

TEST(Plot, QuotingForGnuplot) {
  const struct {
    const char* text;
    const char* quoted;
  } cases[] = {{"plot.png", "'plot.png'"}, {"it's", "'it''s'"}, {"", "''"}, {"a\"b$c\\", "'a\"b$c\\'"}};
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
    rows[i] = {t, {}, {}, {1.2 * std::cos(t) + 0.1 * std::exp(-t), 1.2 * std::sin(t), 0}, {1.2 * std::cos(t), 1.2 * std::sin(t), 0},
               i == 3 ? 0.0 : 0.1 * std::exp(-20 * t)};
  }
  ASSERT_EQ(sim::write_plot(dir + "/plot.png", rows), sim::PlotOutcome::kWritten);
  const std::string png = simtest::read_file(dir + "/plot.png");
  ASSERT_GT(png.size(), 1000u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::vector<std::string> left;
  for (auto& e : std::filesystem::directory_iterator(dir)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"plot.png"});
  EXPECT_FALSE(simtest::exists(scratch / "pwned"));
  EXPECT_FALSE(simtest::exists("pwned"));
}

TEST(Plot, NeedsTwoSamples) {
  simtest::ScratchDir dir;
  EXPECT_EQ(sim::write_plot(dir / "plot.png", std::vector<sim::TraceRow>(1)), sim::PlotOutcome::kTooFewSamples);
  EXPECT_FALSE(simtest::exists(dir / "plot.png"));
}

}  // namespace
