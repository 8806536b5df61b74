// The recorded samples of a run: kept in memory for the MAT file and the plot,
// and streamed line by line into the CSV trace.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/atomic_file.h"
#include "sim/simulation.h"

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

 private:
  std::vector<TraceRow> rows_;
};

// Writes one sample per line, each line whole: the file is a temporary until
// commit(), which renames it to its name, so a reader sees either every
// finished sample or no file; never half a line.
class CsvTraceWriter : public SampleSink {
 public:
  explicit CsvTraceWriter(const std::string& path);  // writes the header (throws I/O)
  void record(const LoopSignals& s) override;        // throws I/O
  void write(const TraceRow& row);                   // the same for a recorded row
  void finish();  // complete, waiting for its rename (AtomicFile::finish)
  void commit();
  AtomicFile& file() { return file_; }
  const std::string& path() const { return file_.path(); }

 private:
  AtomicFile file_;
};

// Formats one row as a CSV line ending in '\n', every number with 17
// significant digits so that it reads back to the same double. Gives the
// length written into `buffer` (at least kCsvLineMax bytes).
constexpr int kCsvLineMax = 512;
int format_csv_line(const TraceRow& row, char* buffer);

TraceRow row_of(const LoopSignals& s);

}  // namespace sim
