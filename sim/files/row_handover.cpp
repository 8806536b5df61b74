// The ring of row blocks between a recording thread and a writing worker.
#include "sim/files/row_handover.h"

namespace sim {

RowHandover::RowHandover(std::size_t blocks, std::size_t rows_per_block)
    : block_rows_(rows_per_block), rows_(blocks * rows_per_block), counts_(blocks) {}

bool RowHandover::add(const TraceRow& row) {
  // The block being filled is the recorder's alone: no lock until it is full.
  const std::size_t blocks = counts_.size();
  rows_[(handed_ % blocks) * block_rows_ + filling_] = row;
  if (++filling_ < block_rows_) return true;
  std::unique_lock<std::mutex> lock(mutex_);
  if (stopped_) return false;
  hand_over();
  // The next block must have been read before it is filled again.
  changed_.wait(lock, [&] { return stopped_ || handed_ - read_ < blocks; });
  return !stopped_;
}

void RowHandover::hand_over() {
  counts_[handed_ % counts_.size()] = filling_;
  ++handed_;
  filling_ = 0;
  changed_.notify_all();
}

void RowHandover::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return;
  if (filling_ > 0 && !stopped_) hand_over();
  closed_ = true;
  changed_.notify_all();
}

const TraceRow* RowHandover::next(std::size_t* count) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || read_ < handed_ || closed_; });
  if (stopped_ || read_ == handed_) return nullptr;
  const std::size_t block = read_ % counts_.size();
  *count = counts_[block];
  return &rows_[block * block_rows_];
}

void RowHandover::done() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++read_;
  changed_.notify_all();
}

void RowHandover::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}

bool RowHandover::stopped() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_;
}

}  // namespace sim
