// Reading a trace by column.
#include "sim/files/trace_columns.h"

#include <algorithm>

namespace sim {

namespace {

// Rows a part: few enough that the parts of all columns stay small, many
// enough that a scratch file is read in large pieces.
constexpr std::size_t kPartRows = 8192;

}  // namespace

double column_value(const TraceRow& row, int c) {
  if (c == kColumnT) return row.t;
  if (c < kColumnQdot) return row.q[c - kColumnQ];
  if (c < kColumnP) return row.qdot[c - kColumnQdot];
  if (c < kColumnPRef) return row.p[c - kColumnP];
  if (c < kColumnError) return row.p_ref[c - kColumnPRef];
  return row.error;
}

void RowColumns::read(int c, std::size_t first, std::size_t count, double* out) const {
  for (std::size_t i = 0; i < count; ++i) out[i] = column_value(rows_[first + i], c);
}

ColumnParts::ColumnParts(const TraceColumns& trace, std::vector<int> columns)
    : trace_(trace), columns_(std::move(columns)),
      buffers_(columns_.size(), std::vector<double>(kPartRows)) {}

bool ColumnParts::next() {
  first_ += count_;
  count_ = std::min(kPartRows, trace_.rows() - first_);
  if (count_ == 0) return false;
  for (std::size_t k = 0; k < columns_.size(); ++k)
    trace_.read(columns_[k], first_, count_, buffers_[k].data());
  return true;
}

}  // namespace sim
