// The points a plot needs of a long trace: no more than its pixels can show,
// chosen so that the drawn curves look as they would with every sample. Each
// reduction takes its curve a point at a time, so that a trace need never be
// in memory whole to be plotted; the functions over whole curves give the
// same points.
#pragma once

#include <cstddef>
#include <vector>

namespace sim {

struct PlotPoint {
  double x, y;
};

// A curve over time, one pixel column of `columns` equal columns across the
// time range after another: each column keeps its smallest and its largest
// value, in time order (one point when they are the same sample), so that no
// spike and no dip between two kept points is lost. The first and the last
// sample are always kept. Samples that cannot be drawn (NaN, and with
// `positive_only` values <= 0, which a log scale cannot show) are left out, as
// the plot would leave them. At most 2 * columns + 2 points.
std::vector<PlotPoint> column_extremes(const std::vector<PlotPoint>& curve, int columns,
                                       bool positive_only);

// The same, given the curve's first and last time and then its points in order.
class ColumnExtremes {
 public:
  ColumnExtremes(double t0, double t1, int columns, bool positive_only);
  void add(const PlotPoint& p);
  std::vector<PlotPoint> points();  // once every point is added

 private:
  struct Indexed {
    std::size_t index;
    PlotPoint point;
  };
  int column_of(double t) const;
  bool drawable(double v) const;
  void flush();

  double t0_, width_;
  int columns_;
  bool positive_only_;
  std::size_t next_ = 0;  // the index of the next point added
  int column_ = -1;
  Indexed lowest_{}, highest_{}, first_{}, last_{};
  bool any_ = false;
  std::vector<Indexed> kept_;
};

// A path in the plane (the end point in x-y), a point kept each time the path
// has run 1 / `segments` of its whole length since the last kept one: the kept
// points lie evenly along it, their chords a fraction of a pixel off a smooth
// path. The first and the last point are always kept; at most `segments` + 2
// points, and besides them every point with a NaN coordinate (the break in the
// line it makes) and the point after it.
std::vector<PlotPoint> even_along_path(const std::vector<PlotPoint>& path, int segments);

// The same in two passes over the path: its length first (PathLength), then
// the points chosen (EvenAlongPath), each given the points in order.
class PathLength {
 public:
  void add(const PlotPoint& p);
  double length() const { return length_; }

 private:
  PlotPoint last_{};
  bool started_ = false;
  double length_ = 0;
};

class EvenAlongPath {
 public:
  // `size`: how many points the path has; `length`: PathLength's.
  EvenAlongPath(std::size_t size, double length, int segments);
  void add(const PlotPoint& p);
  std::vector<PlotPoint> points();  // once every point is added

 private:
  std::size_t size_, next_ = 0;
  bool keep_all_;
  double spacing_;
  double run_ = 0;  // the length run since the last kept point's place
  PlotPoint previous_{};
  std::vector<PlotPoint> points_;
};

}  // namespace sim
