// How well the loop tracks its reference: when it locks on and how large the
// tracking error is after that.
#pragma once

#include <cmath>

#include "sim/engine/simulation.h"

namespace sim {

// The loop has locked on at the first sample whose tracking error is at most
// this: the goal set for the default model.
constexpr double kLockOnTolerance = 1e-6;

// With the exact feed-forward the error decays as exp(−K·t): after this many
// time constants 1/K past the lock-on, what is left of the start-up transient
// (a factor e^−10 ≈ 4.5e-5 below the lock-on tolerance) is under the
// integrator's own error, and the error from then on is the steady tracking.
constexpr double kSettlingTimeConstants = 10.0;

class TrackingStats : public SampleSink {
 public:
  explicit TrackingStats(double gain, double lock_on_tolerance = kLockOnTolerance)
      : gain_(gain), tolerance_(lock_on_tolerance) {}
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
  // The steady tracking: from kSettlingTimeConstants / K after the lock-on
  // (when K > 0 and the run lasts that long).
  bool settled() const { return settled_; }
  double settled_from() const { return settle_time_; }
  double worst_steady() const { return worst_steady_; }
  double worst_steady_time() const { return worst_steady_time_; }
  double tolerance() const { return tolerance_; }
  // A run that never locks on still has its own level once the start-up
  // transient has died out, kSettlingTimeConstants / K after its first sample
  // (when K > 0 and the run lasts that long): the largest error from then on.
  bool past_transient() const { return past_transient_; }
  double transient_over_at() const { return transient_end_; }
  double worst_after_transient() const { return worst_after_transient_; }
  double worst_after_transient_time() const { return worst_after_transient_time_; }
  // The smallest error of the run (NaN errors aside) and when it was reached.
  double smallest_error() const { return smallest_; }
  double smallest_error_time() const { return smallest_time_; }

 private:
  double smallest_ = INFINITY, smallest_time_ = 0;
  bool past_transient_ = false;
  double transient_end_ = INFINITY, worst_after_transient_ = 0, worst_after_transient_time_ = 0;
  double gain_, tolerance_;
  bool settled_ = false;
  double settle_time_ = 0, worst_steady_ = 0, worst_steady_time_ = 0;
  long samples_ = 0;
  double initial_error_ = 0, final_error_ = 0, final_time_ = 0;
  bool locked_ = false;
  double lock_on_time_ = 0, worst_after_lock_ = 0, worst_after_lock_time_ = 0;
};

}  // namespace sim
