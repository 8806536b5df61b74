// Writing the trace's signals as named MAT-file variables.
#include "sim/trace_mat.h"


namespace sim {

namespace {

// One signal as an N x width column-major matrix.
template <typename Pick>
MatVarPtr signal(const char* name, const std::vector<TraceRow>& rows, size_t width, Pick pick) {
  const size_t n = rows.size();
  std::vector<double> m(n * width);
  for (size_t i = 0; i < n; ++i)
    for (size_t c = 0; c < width; ++c) m[i + n * c] = pick(rows[i], c);
  return mat_double_matrix(name, n, width, m.data());
}

}  // namespace

std::unique_ptr<MatWriter> prepare_trace_mat(const std::string& path, const std::vector<TraceRow>& rows) {
  auto writer = std::make_unique<MatWriter>(path);
  MatWriter& w = *writer;
  w.write(signal("t", rows, 1, [](const TraceRow& r, size_t) { return r.t; }));
  w.write(signal("q", rows, 3, [](const TraceRow& r, size_t c) { return r.q[c]; }));
  w.write(signal("qdot", rows, 3, [](const TraceRow& r, size_t c) { return r.qdot[c]; }));
  w.write(signal("p", rows, 3, [](const TraceRow& r, size_t c) { return r.p[c]; }));
  w.write(signal("p_ref", rows, 3, [](const TraceRow& r, size_t c) { return r.p_ref[c]; }));
  // Named as the CSV column is, and not "error": a variable of that name
  // would hide MATLAB's error function from whoever loads the file.
  w.write(signal("tracking_error", rows, 1, [](const TraceRow& r, size_t) { return r.error; }));
  w.finish();
  return writer;
}

void write_trace_mat(const std::string& path, const std::vector<TraceRow>& rows) {
  prepare_trace_mat(path, rows)->file().rename_into_place();
}

}  // namespace sim
