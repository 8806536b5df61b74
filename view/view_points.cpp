// The reduction of a run's samples to a view's frames and chart points.
#include "view/view_points.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "sim/engine/error.h"

namespace view {

const std::vector<ChartCurves> kCharts = {
    {"angles", {kQ1, kQ2, kQ3}, false},
    {"rates", {kQdot1, kQdot2, kQdot3}, false},
    {"error", {kError}, true},
    {"determinant", {kDeterminant}, false},
};

namespace {

CurveSample curve_sample(const sim::TraceRow& r, double determinant) {
  return {r.t, {r.q[0], r.q[1], r.q[2], r.qdot[0], r.qdot[1], r.qdot[2], r.error, determinant}};
}

// Whether a chart can draw the value: NaN never, and on a log scale nothing
// at or below zero (the error of a run that lands exactly on its reference).
bool drawable(Curve curve, double v) {
  static const std::array<bool, kCurveCount> positive_only = [] {
    std::array<bool, kCurveCount> table{};
    for (const ChartCurves& chart : kCharts)
      for (Curve c : chart.curves) table[c] = chart.log_scale;
    return table;
  }();
  return !std::isnan(v) && (!positive_only[curve] || v > 0);
}

std::string time_text(double t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", t);
  return text;
}

}  // namespace

ViewPoints::ViewPoints(const RunDescription& description, int columns)
    : description_(description), max_columns_(columns < 2 ? 2 : columns),
      stats_(description.gain.value_or(0.0)) {
  columns_.reserve(static_cast<size_t>(max_columns_) + 1);
}

void ViewPoints::record(const sim::LoopSignals& s) { add(sim::row_of(s)); }

double ViewPoints::column_of(double t) const {
  if (!(width_ > 0)) return 0;
  return std::floor((t - first_.t) / width_);
}

void ViewPoints::add(const sim::TraceRow& row) {
  if (!std::isfinite(row.t))
    throw sim::Error(sim::Error::kInput, "the sample time " + time_text(row.t) + " is not finite");
  const long n = stats_.samples();
  if (n > 0 && !(row.t > last_.t))
    throw sim::Error(sim::Error::kInput, "the sample time " + time_text(row.t) +
                                             " is not after the one before it, " +
                                             time_text(last_.t));
  if (n > 0 && !std::isfinite(row.t - first_.t))
    throw sim::Error(sim::Error::kInput,
                     "the sample time " + time_text(row.t) +
                         " lies further from the first one than a double spans");
  if (n == 0) first_ = row;
  // The columns start one first step wide and double as the run grows, so a
  // column's bounds depend only on the first two times and the last one:
  // the same samples give the same points, fed as a run goes or from its file.
  if (n == 1) width_ = first_step_ = row.t - first_.t;
  // A width of twice the last one divides the same differences exactly by
  // two, so every sample kept stays in the column it would have been given.
  double position = column_of(row.t);
  while (position >= max_columns_) {
    widen();
    position = column_of(row.t);
  }
  const long index = static_cast<long>(position);
  const double det = jacobian_determinant_magnitude(row.q);
  const CurveSample s = curve_sample(row, det);
  if (columns_.empty() || columns_.back().index != index) {
    Column column{};
    column.index = index;
    column.first = s;
    column.first_row = row;
    columns_.push_back(column);
  }
  take(&columns_.back(), s);
  stats_.record(sim::LoopSignals{.t = row.t, .error = row.error});
  if (det < smallest_det_) {
    smallest_det_ = det;
    smallest_det_time_ = row.t;
  }
  last_ = row;
  last_sample_ = s;
}

void ViewPoints::take(Column* column, const CurveSample& s) {
  for (int c = 0; c < kCurveCount; ++c) {
    const double v = s.value[c];
    if (!drawable(static_cast<Curve>(c), v)) continue;
    if (!column->has_extremes[c]) {
      column->has_extremes[c] = true;
      column->lowest[c] = column->highest[c] = s;
    } else if (v < column->lowest[c].value[c]) {
      column->lowest[c] = s;
    } else if (v > column->highest[c].value[c]) {
      column->highest[c] = s;
    }
  }
}

// `later` follows `into` in time: of equal extremes the earlier one stays, as
// it does within a column.
void ViewPoints::merge(Column* into, const Column& later) {
  for (int c = 0; c < kCurveCount; ++c) {
    if (!later.has_extremes[c]) continue;
    if (!into->has_extremes[c]) {
      into->has_extremes[c] = true;
      into->lowest[c] = later.lowest[c];
      into->highest[c] = later.highest[c];
      continue;
    }
    if (later.lowest[c].value[c] < into->lowest[c].value[c]) into->lowest[c] = later.lowest[c];
    if (later.highest[c].value[c] > into->highest[c].value[c]) into->highest[c] = later.highest[c];
  }
}

void ViewPoints::widen() {
  width_ *= 2;
  size_t kept = 0;
  for (size_t i = 0; i < columns_.size(); ++i) {
    Column column = columns_[i];
    column.index /= 2;
    if (kept > 0 && columns_[kept - 1].index == column.index) merge(&columns_[kept - 1], column);
    else columns_[kept++] = column;
  }
  columns_.resize(kept);
}

std::vector<Frame> ViewPoints::frames() const {
  std::vector<Frame> frames;
  frames.reserve(columns_.size() + 1);
  auto add = [&](const sim::TraceRow& row, double det) {
    frames.push_back({row, arm_pose(row.q), det});
  };
  for (const Column& column : columns_) add(column.first_row, column.first.value[kDeterminant]);
  if (samples() > 1 && columns_.back().first.t != last_.t)
    add(last_, last_sample_.value[kDeterminant]);
  return frames;
}

ChartPoints ViewPoints::chart(const ChartCurves& chart) const {
  ChartPoints points;
  points.values.resize(chart.curves.size());
  std::vector<const CurveSample*> kept;
  auto keep = [&](const CurveSample& s) {
    points.t.push_back(s.t);
    for (size_t k = 0; k < chart.curves.size(); ++k)
      points.values[k].push_back(s.value[chart.curves[k]]);
  };
  for (size_t i = 0; i < columns_.size(); ++i) {
    const Column& column = columns_[i];
    kept.assign(1, &column.first);
    for (Curve c : chart.curves) {
      if (!column.has_extremes[c]) continue;
      kept.push_back(&column.lowest[c]);
      kept.push_back(&column.highest[c]);
    }
    if (i + 1 == columns_.size()) kept.push_back(&last_sample_);
    std::sort(kept.begin(), kept.end(),
              [](const CurveSample* a, const CurveSample* b) { return a->t < b->t; });
    for (size_t k = 0; k < kept.size(); ++k)
      if (k == 0 || kept[k]->t != kept[k - 1]->t) keep(*kept[k]);
  }
  return points;
}

}  // namespace view
