// A run's trace kept in a scratch file as the run goes, by column in blocks,
// so that a run's memory does not grow with its length: the MAT file and the
// plot are made from it once the run is over (TraceColumns).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "sim/engine/simulation.h"
#include "sim/files/atomic_file.h"
#include "sim/files/trace_columns.h"

namespace sim {

// The scratch file's name in the output directory: a temporary beside it,
// never renamed into place, removed when the outputs are done (and, a killed
// run's, by the next run there).
constexpr const char* kTraceSpoolName = "trace-columns";

class TraceSpool : public SampleSink, public TraceColumns {
 public:
  // The scratch file in `dir`; its failures are reported as writes of
  // `serves`, the output it is kept for (throws an I/O error).
  TraceSpool(const std::string& dir, const std::string& serves);
  ~TraceSpool() override;  // the scratch file is removed
  TraceSpool(const TraceSpool&) = delete;
  TraceSpool& operator=(const TraceSpool&) = delete;

  void record(const LoopSignals& s) override;  // throws I/O
  void write(const TraceRow& row);             // the same for a row
  // No more rows: the last block is written and the file opened for reading
  // (throws I/O). Reading before end() is refused.
  void end();

  std::size_t rows() const override { return rows_; }
  void read(int c, std::size_t first, std::size_t count, double* out) const override;

 private:
  void write_block(std::size_t count);
  [[noreturn]] void fail(const std::string& reason) const;

  std::string serves_;
  std::unique_ptr<AtomicFile> file_;
  std::vector<double> block_;  // the block being filled, column after column
  std::size_t in_block_ = 0;   // rows in it so far
  std::size_t rows_ = 0;
  bool failed_ = false;                           // a write failed: the file is gone
  std::unique_ptr<platform::FileReader> reader_;  // once ended
};

}  // namespace sim
