// Recording the samples and writing the CSV trace.
#include "sim/files/trace.h"

#include <charconv>
#include <cstring>

#include "platform/worker_thread.h"
#include "sim/files/row_handover.h"

namespace sim {

const char* const kTraceCsvHeader =
    "t,q1,q2,q3,qdot1,qdot2,qdot3,p_x,p_y,p_z,p_ref_x,p_ref_y,p_ref_z,tracking_error";

TraceRow row_of(const LoopSignals& s) { return {s.t, s.q, s.qdot, s.p, s.p_ref, s.error}; }

Trace::Trace(long rows) { rows_.reserve(static_cast<size_t>(rows > 0 ? rows : 0)); }

void Trace::record(const LoopSignals& s) { rows_.push_back(row_of(s)); }

// std::to_chars with a precision writes what printf's "%.17g" writes (NaN and
// infinities included), without parsing a format for every number.
int format_csv_line(const TraceRow& r, char* buffer) {
  const double values[] = {r.t,    r.q[0], r.q[1], r.q[2],     r.qdot[0],  r.qdot[1],  r.qdot[2],
                           r.p[0], r.p[1], r.p[2], r.p_ref[0], r.p_ref[1], r.p_ref[2], r.error};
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

namespace {

// Blocks of rows between the recorder and the worker: a block is about a
// quarter of a second of the default run's samples, and with four of them the
// recorder never waits for a worker that formats faster than the model runs.
constexpr std::size_t kHandoverBlocks = 4;
constexpr std::size_t kRowsPerBlock = 256;

}  // namespace

CsvTraceWriter::CsvTraceWriter(const std::string& path)
    : file_(path, Streaming::kAllowed),
      rows_(std::make_unique<RowHandover>(kHandoverBlocks, kRowsPerBlock)) {
  file_.write(kTraceCsvHeader, std::strlen(kTraceCsvHeader));
  file_.write("\n", 1);
  worker_ = platform::start_worker([this] { write_lines(); });
}

CsvTraceWriter::~CsvTraceWriter() {
  if (worker_.joinable()) {
    rows_->stop();
    worker_.join();
  }
}

void CsvTraceWriter::write_lines() {
  try {
    char line[kCsvLineMax];
    std::size_t count = 0;
    while (const TraceRow* rows = rows_->next(&count)) {
      for (std::size_t i = 0; i < count; ++i) {
        const int n = format_csv_line(rows[i], line);
        file_.write(line, static_cast<size_t>(n));
      }
      rows_->done();
      // Written to the disk as the run goes, so that the sync at the end
      // waits for the last lines only.
      file_.write_back_early();
    }
    // Stopped (its writer gave the file up): abandoned, not finished.
    if (!rows_->stopped()) file_.finish();
  } catch (...) {
    // The temporary is gone already (AtomicFile::fail); the caller reports.
    failure_ = std::current_exception();
    rows_->stop();
  }
}

void CsvTraceWriter::rethrow_failure() {
  if (worker_.joinable()) worker_.join();
  std::rethrow_exception(failure_);
}

void CsvTraceWriter::record(const LoopSignals& s) { write(row_of(s)); }

void CsvTraceWriter::write(const TraceRow& row) {
  if (!rows_->add(row)) rethrow_failure();
}

void CsvTraceWriter::end_rows() { rows_->close(); }

void CsvTraceWriter::finish() {
  if (finished_) return;
  end_rows();
  if (worker_.joinable()) worker_.join();
  if (failure_) std::rethrow_exception(failure_);
  finished_ = true;
}

void CsvTraceWriter::commit() {
  finish();
  file_.rename_into_place();
}

}  // namespace sim
