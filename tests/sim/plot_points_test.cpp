// The points the plot is given of a long trace: few enough for its pixels,
// and none of what the eye would see missing (a spike, a dip, the ends).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sim/files/plot_points.h"

namespace {

using sim::PlotPoint;

std::vector<PlotPoint> over_time(size_t n, double (*f)(double)) {
  std::vector<PlotPoint> curve;
  for (size_t i = 0; i < n; ++i) {
    const double t = 1e-3 * static_cast<double>(i);
    curve.push_back({t, f(t)});
  }
  return curve;
}

bool has(const std::vector<PlotPoint>& points, PlotPoint p) {
  return std::any_of(points.begin(), points.end(), [&](const PlotPoint& q) {
    return q.x == p.x && (q.y == p.y || (std::isnan(q.y) && std::isnan(p.y)));
  });
}

bool in_time_order(const std::vector<PlotPoint>& points) {
  for (size_t i = 1; i < points.size(); ++i)
    if (!(points[i - 1].x < points[i].x)) return false;
  return true;
}

// A single-sample spike and a single-sample dip, each inside one column, are
// kept, as are the first and the last sample; every column's smallest and
// largest value is among the points, and there are no more than two a column.
TEST(PlotPoints, EachColumnKeepsItsSmallestAndLargestValue) {
  std::vector<PlotPoint> curve = over_time(6285, [](double t) { return std::sin(5 * t); });
  curve[1234].y = 7;   // a spike
  curve[4321].y = -7;  // a dip
  const int columns = 750;
  const std::vector<PlotPoint> points = sim::column_extremes(curve, columns, false);
  EXPECT_LE(points.size(), 2u * columns + 2);
  EXPECT_TRUE(in_time_order(points));
  EXPECT_TRUE(has(points, curve[1234]));
  EXPECT_TRUE(has(points, curve[4321]));
  EXPECT_TRUE(has(points, curve.front()));
  EXPECT_TRUE(has(points, curve.back()));
  // Brute force over the columns: their extremes are kept.
  const double t0 = curve.front().x, width = (curve.back().x - t0) / columns;
  for (int c = 0; c < columns; ++c) {
    const PlotPoint* lo = nullptr;
    const PlotPoint* hi = nullptr;
    for (const PlotPoint& p : curve) {
      int pc = static_cast<int>(std::floor((p.x - t0) / width));
      pc = std::min(pc, columns - 1);
      if (pc != c) continue;
      if (lo == nullptr || p.y < lo->y) lo = &p;
      if (hi == nullptr || p.y > hi->y) hi = &p;
    }
    if (lo == nullptr) continue;
    ASSERT_TRUE(has(points, *lo)) << "column " << c;
    ASSERT_TRUE(has(points, *hi)) << "column " << c;
  }
}

// What a plot cannot draw is left out: NaN always, and values <= 0 on a log
// scale; a curve with nothing to draw gives no points.
TEST(PlotPoints, WhatCannotBeDrawnIsLeftOut) {
  const struct {
    const char* what;
    std::vector<PlotPoint> curve;
    bool positive_only;
    std::vector<PlotPoint> expected;
  } cases[] = {
      {"NaN between values", {{0, 1}, {1, NAN}, {2, 3}}, false, {{0, 1}, {2, 3}}},
      {"zero and negative on a log scale",
       {{0, 1e-3}, {1, 0}, {2, -1}, {3, 2e-3}},
       true,
       {{0, 1e-3}, {3, 2e-3}}},
      {"zero on a linear scale", {{0, 1}, {1, 0}, {2, 1}}, false, {{0, 1}, {1, 0}, {2, 1}}},
      {"nothing drawable", {{0, NAN}, {1, 0}}, true, {}},
      {"no samples", {}, false, {}},
      {"one sample", {{5, 2}}, false, {{5, 2}}},
      {"every sample at one time", {{1, 3}, {1, 1}, {1, 2}}, false, {{1, 3}, {1, 1}, {1, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<PlotPoint> points = sim::column_extremes(c.curve, 10, c.positive_only);
    ASSERT_EQ(points.size(), c.expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(points[i].x, c.expected[i].x) << i;
      EXPECT_EQ(points[i].y, c.expected[i].y) << i;
    }
  }
}

// The path is kept evenly along its length: no kept point is farther from the
// path drawn with every sample than a chord of its spacing can stray, the ends
// are kept, and the count stays within the bound.
TEST(PlotPoints, APathIsKeptEvenlyAlongItsLength) {
  std::vector<PlotPoint> path;
  // A fast approach (the start-up transient) and then a circle of radius 1.2.
  for (int i = 0; i < 6285; ++i) {
    const double t = 1e-3 * i;
    const double r = 1.2 + 0.3 * std::exp(-20 * t);
    path.push_back({r * std::cos(t), r * std::sin(t)});
  }
  const int segments = 1500;
  const std::vector<PlotPoint> points = sim::even_along_path(path, segments);
  EXPECT_LE(points.size(), static_cast<size_t>(segments) + 2);
  EXPECT_GT(points.size(), static_cast<size_t>(segments) * 9 / 10);
  EXPECT_EQ(points.front().x, path.front().x);
  EXPECT_EQ(points.back().y, path.back().y);
  // On a 690-pixel panel 3 units wide, no step between kept points is longer
  // than two pixels.
  for (size_t i = 1; i < points.size(); ++i) {
    const double step = std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    ASSERT_LT(step, 2 * 3.0 / 690) << i;
  }
}

TEST(PlotPoints, AStillOrBrokenPathKeepsItsEndsAndBreaks) {
  const std::vector<PlotPoint> still(100, PlotPoint{1, 2});
  EXPECT_EQ(sim::even_along_path(still, 10).size(), 2u);
  const std::vector<PlotPoint> short_path = {{0, 0}, {1, 1}};
  EXPECT_EQ(sim::even_along_path(short_path, 10).size(), 2u);
  std::vector<PlotPoint> broken;
  for (int i = 0; i < 100; ++i) broken.push_back({0.01 * i, 0});
  broken[50] = {NAN, NAN};
  const std::vector<PlotPoint> points = sim::even_along_path(broken, 5);
  EXPECT_TRUE(std::any_of(points.begin(), points.end(),
                          [](const PlotPoint& p) { return std::isnan(p.x); }));
  EXPECT_TRUE(has(points, broken[51]));  // the line starts again right after the break
  EXPECT_LE(points.size(), 5u + 2 + 2);
}

}  // namespace
