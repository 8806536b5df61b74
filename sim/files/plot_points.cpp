// Thinning a trace's curves for the plot.
#include "sim/files/plot_points.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sim {

namespace {

// Thins a curve in one pass, so points go in one at a time in order and points() is called once
// after the last. ColumnExtremes groups samples by pixel column and emits a column's two extremes
// when the next column starts. EvenAlongPath needs the path's total length beforehand, so
// even_along_path runs PathLength over the same points first.
bool is_break(const PlotPoint& p) { return std::isnan(p.x) || std::isnan(p.y); }
double step_length(const PlotPoint& a, const PlotPoint& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

}  // namespace

ColumnExtremes::ColumnExtremes(double t0, double t1, int columns, bool positive_only)
    : t0_(t0), width_(t1 > t0 && columns > 0 ? (t1 - t0) / columns : 0), columns_(columns),
      positive_only_(positive_only) {}

bool ColumnExtremes::drawable(double v) const {
  return !std::isnan(v) && (!positive_only_ || v > 0);
}

int ColumnExtremes::column_of(double t) const {
  // A zero width (no time span or no columns) puts all samples in column 0 and avoids dividing by
  // zero.
  if (!(width_ > 0)) return 0;
  const double c = std::floor((t - t0_) / width_);
  // The end time falls one past the last column and is pulled back: over 0 to 10 in 5 columns, t =
  // 10 gives 5, clamped to 4.
  return c < 0 ? 0 : c >= columns_ ? columns_ - 1 : static_cast<int>(c);
}

void ColumnExtremes::flush() {
  if (column_ < 0) return;
  // Index order is time order, so the drawn line runs forward within the column.
  const bool low_first = lowest_.index <= highest_.index;
  kept_.push_back(low_first ? lowest_ : highest_);
  kept_.push_back(low_first ? highest_ : lowest_);
}

void ColumnExtremes::add(const PlotPoint& p) {
  // The index advances even for a sample left out below, so it stays the sample's position in the
  // curve.
  const Indexed here{next_++, p};
  if (columns_ < 1 || !drawable(p.y)) return;
  if (!any_) first_ = here;
  any_ = true;
  last_ = here;
  const int c = column_of(p.x);
  if (c != column_) {
    flush();
    column_ = c;
    lowest_ = highest_ = here;
  } else if (p.y < lowest_.point.y) {
    lowest_ = here;
  } else if (p.y > highest_.point.y) {
    highest_ = here;
  }
}

std::vector<PlotPoint> ColumnExtremes::points() {
  flush();
  column_ = -1;
  if (!any_) return {};
  kept_.insert(kept_.begin(), first_);
  kept_.push_back(last_);
  std::vector<PlotPoint> points;
  points.reserve(kept_.size());
  // First, last and extremes may be the same sample; equal neighbouring indices reveal that, and
  // one copy is kept.
  for (std::size_t i = 0; i < kept_.size(); ++i)
    if (i == 0 || kept_[i].index != kept_[i - 1].index) points.push_back(kept_[i].point);
  kept_.clear();
  return points;
}

std::vector<PlotPoint> column_extremes(const std::vector<PlotPoint>& curve, int columns,
                                       bool positive_only) {
  if (curve.empty() || columns < 1) return {};
  ColumnExtremes extremes(curve.front().x, curve.back().x, columns, positive_only);
  for (const PlotPoint& p : curve) extremes.add(p);
  return extremes.points();
}

void PathLength::add(const PlotPoint& p) {
  // A step touching a NaN would turn the whole sum into NaN, so it counts as no length.
  if (started_ && !is_break(last_) && !is_break(p)) length_ += step_length(last_, p);
  started_ = true;
  last_ = p;
}

EvenAlongPath::EvenAlongPath(std::size_t size, double length, int segments)
    : size_(size), keep_all_(size <= 2 || segments < 1),
      spacing_(keep_all_ ? 0 : length / segments) {}

void EvenAlongPath::add(const PlotPoint& p) {
  const std::size_t i = next_++;
  if (keep_all_ || i == 0) {
    points_.push_back(p);
  } else if (i + 1 == size_) {
    points_.push_back(p);  // the last point, always kept
  } else if (spacing_ >
             0) {  // else a path that does not move, or of no finite length: its ends only
    const bool after_break = is_break(previous_);
    if (is_break(p) || after_break) {
      points_.push_back(p);
      run_ = 0;
    } else {
      // What the path ran past the spacing counts towards the next point, so
      // the kept points fall at even distances along it.
      run_ += step_length(previous_, p);
      if (run_ >= spacing_ && std::isfinite(run_)) {
        points_.push_back(p);
        // Keeps the overshoot. With length 10, 4 segments and unit steps, the spacing is 2.5: the
        // point at 3 is kept with 0.5 carried over, so the next falls at 5, not 6.
        run_ = std::fmod(run_, spacing_);
      }
    }
  }
  previous_ = p;
}

std::vector<PlotPoint> EvenAlongPath::points() { return std::move(points_); }

std::vector<PlotPoint> even_along_path(const std::vector<PlotPoint>& path, int segments) {
  PathLength length;
  for (const PlotPoint& p : path) length.add(p);
  EvenAlongPath even(path.size(), length.length(), segments);
  for (const PlotPoint& p : path) even.add(p);
  return even.points();
}

}  // namespace sim
