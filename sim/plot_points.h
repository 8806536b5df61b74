// The points a plot needs of a long trace: no more than its pixels can show,
// chosen so that the drawn curves look as they would with every sample.
#pragma once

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

// A path in the plane (the end point in x-y), a point kept each time the path
// has run 1 / `segments` of its whole length since the last kept one: the kept
// points lie evenly along it, their chords a fraction of a pixel off a smooth
// path. The first and the last point are always kept; at most `segments` + 2
// points, and besides them every point with a NaN coordinate (the break in the
// line it makes) and the point after it.
std::vector<PlotPoint> even_along_path(const std::vector<PlotPoint>& path, int segments);

}  // namespace sim
