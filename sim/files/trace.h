// The recorded samples of a run: kept in memory for the MAT file and the plot,
// and streamed line by line into the CSV trace.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sim/engine/simulation.h"
#include "sim/files/atomic_file.h"

namespace sim {

struct TraceRow {
  double t;
  Vec3 q, qdot, p, p_ref;
  double error;
};

// The CSV header, one name per column, in row order.
extern const char* const kTraceCsvHeader;

class Trace : public SampleSink {
 public:
  // Reserves room for `rows` samples, so that recording allocates nothing.
  explicit Trace(long rows);
  void record(const LoopSignals& s) override;
  const std::vector<TraceRow>& rows() const { return rows_; }
  // The samples handed over whole (no copy); the trace is empty after it.
  std::vector<TraceRow> take_rows() { return std::exchange(rows_, {}); }

 private:
  std::vector<TraceRow> rows_;
};

// Writes one sample per line, each line whole: the file is a temporary until
// commit(), which renames it to its name, so a reader sees either every
// finished sample or no file; never half a line. The trace is a stream: a
// device or FIFO at its name (/dev/stdout, a pipe to another program) takes
// the lines straight as they are written (AtomicFile's rule).
//
// The lines are formatted and written by a worker thread while the caller
// runs on: record() and write() only hand the row over (RowHandover), and the
// worker also flushes and syncs the file at the end. A write that fails there
// stops the worker; the caller hears of it at a later record() or write()
// (which throws its I/O error, so that a run stops soon after) or at finish().
class RowHandover;
class CsvTraceWriter : public SampleSink {
 public:
  explicit CsvTraceWriter(const std::string& path);  // writes the header (throws I/O)
  ~CsvTraceWriter();  // stops the worker; the temporary is removed unless committed
  CsvTraceWriter(const CsvTraceWriter&) = delete;
  CsvTraceWriter& operator=(const CsvTraceWriter&) = delete;
  void record(const LoopSignals& s) override;  // throws I/O
  void write(const TraceRow& row);             // the same for a recorded row
  // No more rows: the worker writes the last ones and syncs the file while
  // the caller goes on (finishing its other files, say).
  void end_rows();
  // Waits for the worker: the file is complete, waiting for its rename
  // (AtomicFile::finish; throws the worker's I/O error).
  void finish();
  void commit();
  // The file, for its rename once finished (the worker's until then).
  AtomicFile& file() { return file_; }
  const std::string& path() const { return file_.path(); }

 private:
  void write_lines();  // the worker's body
  [[noreturn]] void rethrow_failure();

  AtomicFile file_;
  std::unique_ptr<RowHandover> rows_;
  std::thread worker_;
  std::exception_ptr failure_;  // the worker's error, once it has stopped
  bool finished_ = false;
};

// Formats one row as a CSV line ending in '\n', every number with 17
// significant digits so that it reads back to the same double. Gives the
// length written into `buffer` (at least kCsvLineMax bytes).
constexpr int kCsvLineMax = 512;
int format_csv_line(const TraceRow& row, char* buffer);

TraceRow row_of(const LoopSignals& s);

}  // namespace sim
