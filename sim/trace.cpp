// Recording the samples and writing the CSV trace.
#include "sim/trace.h"

#include <charconv>
#include <cstring>

namespace sim {

const char* const kTraceCsvHeader =
    "t,q1,q2,q3,qdot1,qdot2,qdot3,p_x,p_y,p_z,p_ref_x,p_ref_y,p_ref_z,tracking_error";

TraceRow row_of(const LoopSignals& s) { return {s.t, s.q, s.qdot, s.p, s.p_ref, s.error}; }

Trace::Trace(long rows) { rows_.reserve(static_cast<size_t>(rows > 0 ? rows : 0)); }

void Trace::record(const LoopSignals& s) { rows_.push_back(row_of(s)); }

// std::to_chars with a precision writes what printf's "%.17g" writes (NaN and
// infinities included), without parsing a format for every number.
int format_csv_line(const TraceRow& r, char* buffer) {
  const double values[] = {r.t,      r.q[0],    r.q[1],    r.q[2],     r.qdot[0],
                           r.qdot[1], r.qdot[2], r.p[0],    r.p[1],     r.p[2],
                           r.p_ref[0], r.p_ref[1], r.p_ref[2], r.error};
  char* p = buffer;
  char* const end = buffer + kCsvLineMax;
  for (const double v : values) {
    // 24 characters at most ("-2.2250738585072014e-308"): 14 of them and
    // their separators fit the buffer.
    p = std::to_chars(p, end, v, std::chars_format::general, 17).ptr;
    *p++ = ',';
  }
  p[-1] = '\n';
  return static_cast<int>(p - buffer);
}

CsvTraceWriter::CsvTraceWriter(const std::string& path) : file_(path) {
  file_.write(kTraceCsvHeader, std::strlen(kTraceCsvHeader));
  file_.write("\n", 1);
}

void CsvTraceWriter::record(const LoopSignals& s) { write(row_of(s)); }

void CsvTraceWriter::write(const TraceRow& row) {
  char line[kCsvLineMax];
  const int n = format_csv_line(row, line);
  file_.write(line, static_cast<size_t>(n));
}

void CsvTraceWriter::finish() { file_.finish(); }

void CsvTraceWriter::commit() { file_.commit(); }

}  // namespace sim
