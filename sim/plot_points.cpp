// Thinning a trace's curves for the plot.
#include "sim/plot_points.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sim {

// Thins long sample sequences by two separate routes, each returning copies and leaving its input
// unchanged. For curves over time, one pass collects indices, up to two for each occupied column,
// and turns them into points at the end, so that repeats can be removed by index. For paths in the
// plane, a first pass measures the length and a second keeps a point whenever enough of it has
// been run. A curve must come in time order, since its columns span the first to the last x and
// each is flushed when the next begins.
std::vector<PlotPoint> column_extremes(const std::vector<PlotPoint>& curve, int columns,
                                       bool positive_only) {
  auto drawable = [positive_only](double v) { return !std::isnan(v) && (!positive_only || v > 0); };
  std::vector<size_t> kept;
  if (curve.empty() || columns < 1) return {};
  const double t0 = curve.front().x, t1 = curve.back().x;
  // Zero when the samples share one time; column_of() then answers column 0 instead of dividing by
  // zero.
  const double width = t1 > t0 ? (t1 - t0) / columns : 0;
  auto column_of = [&](double t) {
    if (!(width > 0)) return 0;
    const double c = std::floor((t - t0) / width);
    // The end of the range falls one past the last column: 5 columns over t = 0 to 10 are 2 wide,
    // so t = 10 gives 5 and is clamped to 4.
    return c < 0 ? 0 : c >= columns ? columns - 1 : static_cast<int>(c);
  };
  int column = -1;
  size_t lowest = 0, highest = 0;
  auto flush = [&] {
    if (column < 0) return;
    kept.push_back(std::min(lowest, highest));
    kept.push_back(std::max(lowest, highest));
  };
  size_t first = curve.size(), last = curve.size();
  for (size_t i = 0; i < curve.size(); ++i) {
    const double v = curve[i].y;
    if (!drawable(v)) continue;
    if (first == curve.size()) first = i;
    last = i;
    const int c = column_of(curve[i].x);
    if (c != column) {
      flush();
      column = c;
      lowest = highest = i;
    } else if (v < curve[lowest].y) {
      lowest = i;
    } else if (v > curve[highest].y) {
      highest = i;
    }
  }
  flush();
  if (first == curve.size()) return {};
  kept.insert(kept.begin(), first);
  kept.push_back(last);
  // The kept indices are in ascending order, so repeats are neighbours, as std::unique needs.
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  std::vector<PlotPoint> points;
  points.reserve(kept.size());
  for (size_t i : kept) points.push_back(curve[i]);
  return points;
}

std::vector<PlotPoint> even_along_path(const std::vector<PlotPoint>& path, int segments) {
  auto is_break = [](const PlotPoint& p) { return std::isnan(p.x) || std::isnan(p.y); };
  auto step_length = [](const PlotPoint& a, const PlotPoint& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
  };
  if (path.size() <= 2 || segments < 1) return path;
  double length = 0;
  for (size_t i = 1; i < path.size(); ++i)
    if (!is_break(path[i - 1]) && !is_break(path[i])) length += step_length(path[i - 1], path[i]);
  const double spacing = length / segments;
  std::vector<PlotPoint> points{path.front()};
  if (!(spacing > 0)) {  // a path that does not move, or one of no finite length
    points.push_back(path.back());
    return points;
  }
  double run = 0;  // the length run since the last kept point's place
  for (size_t i = 1; i + 1 < path.size(); ++i) {
    const PlotPoint& p = path[i];
    const bool after_break = is_break(path[i - 1]);
    if (is_break(p) || after_break) {
      points.push_back(p);
      run = 0;
      continue;
    }
    // What the path ran past the spacing counts towards the next point, so
    // the kept points fall at even distances along it.
    run += step_length(path[i - 1], p);
    if (run >= spacing && std::isfinite(run)) {
      points.push_back(p);
      // A long step yields one point, not several: with spacing 2, a run of 5 keeps this point and
      // carries 1 over.
      run = std::fmod(run, spacing);
    }
  }
  points.push_back(path.back());
  return points;
}

}  // namespace sim
