// What a view of a run keeps of its samples: no more than a screen can show,
// whatever the run's length, gathered one sample at a time (the trace itself
// is never held). Time is cut into at most kViewColumns equal columns, as a
// plot's pixel columns: the arm is drawn at each column's first sample and at
// the last one; each curve keeps, per column, its smallest and largest value,
// so that no spike and no dip (the pose nearest to singular above all) is
// lost between two kept points.
#pragma once

#include <optional>
#include <vector>

#include "sim/engine/simulation.h"
#include "sim/engine/tracking_stats.h"
#include "sim/files/trace.h"
#include "view/arm_pose.h"

namespace view {

// The columns across the time axis: the width of a wide chart in pixels.
constexpr int kViewColumns = 1024;

// What the view's header says of a run beyond its trace, which records
// neither (unknown: not shown).
struct RunDescription {
  std::optional<sim::Solver> solver;
  std::optional<double> gain;
};

// The curves drawn over time, each a column of a sample's values.
enum Curve { kQ1, kQ2, kQ3, kQdot1, kQdot2, kQdot3, kError, kDeterminant, kCurveCount };

// The charts beside the arm, each of a few curves over one time axis.
struct ChartCurves {
  const char* name;  // "angles", "rates", "error", "determinant"
  std::vector<Curve> curves;
  bool log_scale;  // only values > 0 are drawn, as a log axis shows them
};
extern const std::vector<ChartCurves> kCharts;

// A kept sample: its time and every curve's value there.
struct CurveSample {
  double t;
  double value[kCurveCount];
};

// A chart's points in time order: at each time the value of each of its curves.
struct ChartPoints {
  std::vector<double> t;
  std::vector<std::vector<double>> values;  // one per curve of the chart
};

// A sample the arm is drawn at.
struct Frame {
  sim::TraceRow row;
  ArmPose pose;        // from row.q: pose.end is row.p for a trace of the model
  double determinant;  // |det J| at row.q
};

class ViewPoints : public sim::SampleSink {
 public:
  explicit ViewPoints(const RunDescription& description, int columns = kViewColumns);

  void record(const sim::LoopSignals& s) override;  // add(row_of(s))
  // The next sample; its time must be finite and after the previous one's
  // (throws an input error otherwise, and keeps nothing of it).
  void add(const sim::TraceRow& row);

  const RunDescription& description() const { return description_; }
  long samples() const { return stats_.samples(); }
  const sim::TraceRow& first() const { return first_; }
  const sim::TraceRow& last() const { return last_; }
  // The time between the first two samples (0 with fewer than two).
  double first_step() const { return first_step_; }
  double column_width() const { return width_; }
  int columns() const { return static_cast<int>(columns_.size()); }
  // The lock-on, the error after it and the smallest error (settling figures
  // only with a known gain).
  const sim::TrackingStats& stats() const { return stats_; }
  // The pose nearest to singular: the smallest |det J| of every sample.
  double smallest_determinant() const { return smallest_det_; }
  double smallest_determinant_time() const { return smallest_det_time_; }

  std::vector<Frame> frames() const;
  ChartPoints chart(const ChartCurves& chart) const;

 private:
  struct Column {
    long index;  // of the column, from the first sample's time
    CurveSample first;
    bool has_extremes[kCurveCount];
    CurveSample lowest[kCurveCount], highest[kCurveCount];
    sim::TraceRow first_row;
  };
  double column_of(double t) const;  // the column of time t, as a whole number
  void widen();                      // twice the width: each pair of columns made one
  static void take(Column* column, const CurveSample& s);
  static void merge(Column* into, const Column& later);

  RunDescription description_;
  int max_columns_;
  sim::TrackingStats stats_;
  std::vector<Column> columns_;
  sim::TraceRow first_{}, last_{};
  CurveSample last_sample_{};
  double first_step_ = 0, width_ = 0;
  double smallest_det_ = INFINITY, smallest_det_time_ = 0;
};

}  // namespace view
