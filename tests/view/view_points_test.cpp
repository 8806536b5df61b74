// The view's reduction: bounded whatever the run's length, the columns those
// of one pass at the final width, nothing drawn lost (a spike, the pose
// nearest to singular, the first and the last sample), times that do not
// increase refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sim/engine/error.h"
#include "view/view_points.h"

namespace {

sim::TraceRow row_at(double t) {
  sim::TraceRow r{};
  r.t = t;
  r.q = {0.5 * t, std::sin(t), 0.3 + 0.2 * std::cos(3 * t)};
  r.qdot = {0.5, std::cos(t), -0.6 * std::sin(3 * t)};
  r.p = {1, 2, 3};
  r.p_ref = {1, 2, 3.5};
  r.error = 0.5 * std::exp(-t);
  return r;
}

const view::ChartCurves& chart_named(const std::string& name) {
  for (const view::ChartCurves& c : view::kCharts)
    if (name == c.name) return c;
  throw std::runtime_error("no chart " + name);
}

TEST(ViewPoints, KeepNoMoreThanTheColumnsShowWhateverTheRunsLength) {
  for (long samples : {1L, 2L, 63L, 64L, 65L, 1000L, 100000L}) {
    view::ViewPoints points({}, 64);
    for (long k = 0; k < samples; ++k) points.add(row_at(static_cast<double>(k) * 1e-3));
    const std::vector<view::Frame> frames = points.frames();
    EXPECT_LE(points.columns(), 64) << samples;
    EXPECT_LE(frames.size(), 65u) << samples;
    EXPECT_GE(frames.size(), std::min(samples, 33L)) << samples;
    EXPECT_EQ(frames.front().row.t, 0.0);
    EXPECT_EQ(frames.back().row.t, static_cast<double>(samples - 1) * 1e-3);
    for (const view::ChartCurves& chart : view::kCharts) {
      const view::ChartPoints p = points.chart(chart);
      // Each column: its first sample, each curve's lowest and highest; the last sample.
      EXPECT_LE(p.t.size(), 64 * (1 + 2 * chart.curves.size()) + 1) << samples;
      EXPECT_EQ(p.t.front(), 0.0);
      EXPECT_EQ(p.t.back(), frames.back().row.t);
      EXPECT_TRUE(std::is_sorted(p.t.begin(), p.t.end()));
      EXPECT_EQ(std::adjacent_find(p.t.begin(), p.t.end()), p.t.end()) << "a time kept twice";
    }
  }
}

// Columns that start one step wide and double as the run grows end as one
// pass at the final width would cut them.
TEST(ViewPoints, TheColumnsAreThoseOfOnePassAtTheFinalWidth) {
  const double h = 1e-3;
  view::ViewPoints points({}, 64);
  const long samples = 10000;
  for (long k = 0; k < samples; ++k) points.add(row_at(static_cast<double>(k) * h));
  // 10000 steps in at most 64 columns: 2^8 steps a column, 40 columns.
  EXPECT_EQ(points.column_width(), h * 256);
  EXPECT_EQ(points.columns(), 40);
  std::vector<double> firsts;
  long last_column = -1;
  for (long k = 0; k < samples; ++k) {
    const double t = static_cast<double>(k) * h;
    const long column = static_cast<long>(std::floor(t / points.column_width()));
    if (column != last_column) firsts.push_back(t);
    last_column = column;
  }
  firsts.push_back(static_cast<double>(samples - 1) * h);
  std::vector<double> frame_times;
  for (const view::Frame& f : points.frames()) frame_times.push_back(f.row.t);
  EXPECT_EQ(frame_times, firsts);
}

TEST(ViewPoints, NoSpikeAndNoDipIsLost) {
  view::ViewPoints points({}, 16);
  const double singular_elbow = -std::atan(2.5);
  auto t_of = [](long k) { return static_cast<double>(k) * 1e-3; };
  for (long k = 0; k < 20000; ++k) {
    sim::TraceRow r = row_at(t_of(k));
    if (k == 12345) r.error = 7.0;           // one sample's error spike
    if (k == 4321) r.q[2] = singular_elbow;  // one sample at the singular elbow
    if (k == 999) r.qdot[1] = -40;           // one sample's rate dip
    if (k == 777) r.error = 0;               // nothing a log scale can draw
    points.add(r);
  }
  auto has = [](const view::ChartPoints& p, size_t curve, double t, double v) {
    for (size_t i = 0; i < p.t.size(); ++i)
      if (p.t[i] == t && p.values[curve][i] == v) return true;
    return false;
  };
  EXPECT_TRUE(has(points.chart(chart_named("error")), 0, t_of(12345), 7.0));
  EXPECT_TRUE(has(points.chart(chart_named("rates")), 1, t_of(999), -40));
  const view::ChartPoints det = points.chart(chart_named("determinant"));
  EXPECT_TRUE(has(det, 0, t_of(4321), points.smallest_determinant()));
  EXPECT_LT(points.smallest_determinant(), 1e-15);
  EXPECT_EQ(points.smallest_determinant_time(), t_of(4321));
  // The zero error is no extreme of the log chart: its column's lowest is a
  // drawable value.
  const view::ChartPoints error = points.chart(chart_named("error"));
  EXPECT_FALSE(has(error, 0, t_of(777), 0.0));
  EXPECT_EQ(points.stats().smallest_error(), 0.0);
}

TEST(ViewPoints, TimesThatDoNotIncreaseAreRefused) {
  const struct {
    std::vector<double> times;
    const char* message;
  } cases[] = {
      {{0, 1, 1}, "the sample time 1 is not after the one before it, 1"},
      {{0, 1, 0.5}, "the sample time 0.5 is not after the one before it, 1"},
      {{0, NAN}, "the sample time nan is not finite"},
      {{INFINITY}, "the sample time inf is not finite"},
      {{-1.5e308, 1.5e308}, "lies further from the first one than a double spans"},
  };
  for (const auto& c : cases) {
    view::ViewPoints points({});
    try {
      for (double t : c.times) points.add(row_at(t));
      ADD_FAILURE() << c.message << ": not refused";
    } catch (const sim::Error& e) {
      EXPECT_EQ(e.kind(), sim::Error::kInput);
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // What was refused is not kept.
    EXPECT_EQ(points.samples(), static_cast<long>(c.times.size()) - 1) << c.message;
  }
}

}  // namespace
