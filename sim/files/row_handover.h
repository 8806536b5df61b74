// Rows handed from the thread that records them to a worker that writes them,
// in blocks: a fixed ring of blocks allocated once, so that handing a row over
// allocates nothing and no row moves while the worker reads it. The recorder
// fills one block while the worker reads the ones handed over before; it
// waits only when every block is still being read.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "sim/files/trace.h"

namespace sim {

class RowHandover {
 public:
  RowHandover(std::size_t blocks, std::size_t rows_per_block);

  // The recorder's side. add() copies the row into the block being filled and
  // hands a full block over; it gives false (and drops the row) once the
  // worker has stopped.
  bool add(const TraceRow& row);
  // Hands the last rows over: the worker reads them, then sees the end.
  void close();

  // The worker's side. next() waits for a block and gives its rows (`count`
  // of them), or null at the end (closed and every block read, or stopped);
  // done() gives the block back once its rows are written.
  const TraceRow* next(std::size_t* count);
  void done();
  // Either side: the worker ends now. The recorder's add() no longer waits
  // and gives false, the worker's next() gives null.
  void stop();
  bool stopped();  // stop() was called

 private:
  void hand_over();  // the block being filled, with what it holds

  const std::size_t block_rows_;
  std::vector<TraceRow> rows_;       // every block, one after the other
  std::vector<std::size_t> counts_;  // the rows of each block handed over
  std::size_t filling_ = 0;          // rows in the block being filled
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_: blocks handed over and blocks given back, counted
  // from the start (block i lives at i % blocks).
  std::size_t handed_ = 0, read_ = 0;
  bool closed_ = false, stopped_ = false;
};

}  // namespace sim
