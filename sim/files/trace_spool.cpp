// The trace's scratch file. Block b holds rows [b * kBlockRows, ...) as its
// columns one after another, each of the block's row count: every block but
// the last is full, so a row's place follows from its number.
#include "sim/files/trace_spool.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/path_text.h"
#include "sim/engine/error.h"

namespace sim {

namespace {

// 8192 rows: a block of 14 columns is 896 KiB, the only part of the trace held
// in memory; the default run fits in one.
constexpr std::size_t kBlockRows = 8192;
constexpr std::size_t kBlockBytes = kBlockRows * kTraceColumns * sizeof(double);

}  // namespace

TraceSpool::TraceSpool(const std::string& dir, const std::string& serves) : serves_(serves) {
  try {
    file_ =
        std::make_unique<AtomicFile>((platform::path_from_utf8(dir) / kTraceSpoolName).string());
  } catch (const Error& e) {
    fail(e.what());
  }
  block_.resize(kBlockRows * kTraceColumns);
}

TraceSpool::~TraceSpool() {
  reader_.reset();
  file_->discard();
}

void TraceSpool::fail(const std::string& reason) const {
  throw Error(Error::kIo, "cannot write " + serves_ + ": its scratch columns: " + reason);
}

void TraceSpool::record(const LoopSignals& s) { write(row_of(s)); }

void TraceSpool::write(const TraceRow& row) {
  if (reader_) fail("the trace has ended");
  if (failed_) fail("an earlier write failed");
  for (int c = 0; c < kTraceColumns; ++c) block_[c * kBlockRows + in_block_] = column_value(row, c);
  ++rows_;
  if (++in_block_ == kBlockRows) write_block(kBlockRows);
}

void TraceSpool::write_block(std::size_t count) {
  try {
    for (int c = 0; c < kTraceColumns; ++c)
      file_->write(&block_[c * kBlockRows], count * sizeof(double));
  } catch (const Error& e) {
    failed_ = true;
    fail(e.what());
  }
  in_block_ = 0;
}

void TraceSpool::end() {
  if (reader_) return;
  if (failed_) fail("an earlier write failed");
  if (in_block_ > 0) write_block(in_block_);
  // The rows go to the file's readers through the system, not stdio's buffer.
  try {
    file_->flush();
  } catch (const Error& e) {
    failed_ = true;
    fail(e.what());
  }
  auto reader = std::make_unique<platform::FileReader>();
  if (!reader->open(file_->temp_path())) fail(platform::error_text(errno));
  reader_ = std::move(reader);
  block_ = {};
}

void TraceSpool::read(int c, std::size_t first, std::size_t count, double* out) const {
  if (!reader_) fail("read before the trace ended");
  while (count > 0) {
    const std::size_t block = first / kBlockRows, within = first % kBlockRows;
    const std::size_t block_rows = std::min(kBlockRows, rows_ - block * kBlockRows);
    const std::size_t n = std::min(count, block_rows - within);
    const std::uint64_t offset =
        static_cast<std::uint64_t>(block) * kBlockBytes +
        (static_cast<std::uint64_t>(c) * block_rows + within) * sizeof(double);
    if (!reader_->read_at(offset, out, n * sizeof(double))) fail(platform::error_text(errno));
    out += n;
    first += n;
    count -= n;
  }
}

}  // namespace sim
