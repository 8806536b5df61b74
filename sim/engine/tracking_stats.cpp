// Lock-on time and tracking error after it.
#include "sim/engine/tracking_stats.h"

#include <cmath>

namespace sim {

// Folds each sample into running figures, so nothing is stored per sample. The first sample fixes
// when the start-up transient ends and the first within tolerance fixes the lock-on, so samples
// must arrive in time order. With gain 2, a lock-on at t = 3 settles at 3 + 10 / 2 = 8; a gain of
// zero or less leaves both limits at infinity. A NaN kept as a worst error stays, since no later
// number compares greater.
void TrackingStats::record(const LoopSignals& s) {
  if (samples_ == 0) {
    initial_error_ = s.error;
    if (gain_ > 0) transient_end_ = s.t + kSettlingTimeConstants / gain_;
  }
  if (s.t >= transient_end_ &&
      (!past_transient_ || s.error > worst_after_transient_ || std::isnan(s.error))) {
    past_transient_ = true;
    worst_after_transient_ = s.error;
    worst_after_transient_time_ = s.t;
  }
  ++samples_;
  final_error_ = s.error;
  final_time_ = s.t;
  if (s.error < smallest_) {
    smallest_ = s.error;
    smallest_time_ = s.t;
  }
  if (!locked_ && s.error <= tolerance_) {
    locked_ = true;
    lock_on_time_ = s.t;
    worst_after_lock_ = s.error;
    worst_after_lock_time_ = s.t;
    settle_time_ = gain_ > 0 ? s.t + kSettlingTimeConstants / gain_ : INFINITY;
  }
  if (locked_ && s.t >= settle_time_ &&
      (!settled_ || s.error > worst_steady_ || std::isnan(s.error))) {
    settled_ = true;
    worst_steady_ = s.error;
    worst_steady_time_ = s.t;
  }
  // A NaN error after lock-on is the worst there is.
  if (locked_ && (s.error > worst_after_lock_ || std::isnan(s.error))) {
    worst_after_lock_ = s.error;
    worst_after_lock_time_ = s.t;
  }
}

}  // namespace sim
