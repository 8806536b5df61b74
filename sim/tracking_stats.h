// How well the loop tracks its reference: when it locks on and how large the
// tracking error is after that.
#pragma once

#include "sim/simulation.h"

namespace sim {

// The loop has locked on at the first sample whose tracking error is at most
// this; the goal for the default model.
constexpr double kLockOnTolerance = 1e-6;

class TrackingStats : public SampleSink {
 public:
  explicit TrackingStats(double lock_on_tolerance = kLockOnTolerance)
      : tolerance_(lock_on_tolerance) {}
  void record(const LoopSignals& s) override;

  long samples() const { return samples_; }
  double initial_error() const { return initial_error_; }
  double final_error() const { return final_error_; }
  double final_time() const { return final_time_; }
  bool locked_on() const { return locked_; }
  double lock_on_time() const { return lock_on_time_; }
  // The largest error from the lock-on sample on (when locked on).
  double worst_after_lock_on() const { return worst_after_lock_; }
  double worst_after_lock_on_time() const { return worst_after_lock_time_; }
  double tolerance() const { return tolerance_; }

 private:
  double tolerance_;
  long samples_ = 0;
  double initial_error_ = 0, final_error_ = 0, final_time_ = 0;
  bool locked_ = false;
  double lock_on_time_ = 0, worst_after_lock_ = 0, worst_after_lock_time_ = 0;
};

}  // namespace sim
