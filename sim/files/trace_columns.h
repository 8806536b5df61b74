// A trace read by column, a part at a time: what the MAT file and the plot are
// made from once the run is over, without the whole trace in memory (a long
// run's trace is kept in a scratch file, TraceSpool).
#pragma once

#include <cstddef>
#include <vector>

#include "sim/files/trace.h"

namespace sim {

// The columns in the CSV's order: t, q1..q3, qdot1..qdot3, p_x..p_z,
// p_ref_x..p_ref_z, tracking_error.
enum TraceColumn : int {
  kColumnT = 0,
  kColumnQ = 1,
  kColumnQdot = 4,
  kColumnP = 7,
  kColumnPRef = 10,
  kColumnError = 13,
  kTraceColumns = 14,
};

// The value of column `c` in a row.
double column_value(const TraceRow& row, int c);

class TraceColumns {
 public:
  virtual ~TraceColumns() = default;
  virtual std::size_t rows() const = 0;
  // Copies rows [first, first + count) of column `c` into `out` (throws an
  // I/O error).
  virtual void read(int c, std::size_t first, std::size_t count, double* out) const = 0;
};

// The columns of rows held in memory (the Python module's results).
class RowColumns : public TraceColumns {
 public:
  explicit RowColumns(const std::vector<TraceRow>& rows) : rows_(rows) {}
  std::size_t rows() const override { return rows_.size(); }
  void read(int c, std::size_t first, std::size_t count, double* out) const override;

 private:
  const std::vector<TraceRow>& rows_;
};

// Walks a trace's rows a part at a time with the chosen columns read for
// each part: `values(k)[i]` is column columns[k] of row first() + i.
class ColumnParts {
 public:
  ColumnParts(const TraceColumns& trace, std::vector<int> columns);
  bool next();  // the next part; false after the last
  std::size_t first() const { return first_; }
  std::size_t count() const { return count_; }
  const double* values(std::size_t k) const { return buffers_[k].data(); }

 private:
  const TraceColumns& trace_;
  std::vector<int> columns_;
  std::vector<std::vector<double>> buffers_;
  std::size_t first_ = 0, count_ = 0;
};

}  // namespace sim
