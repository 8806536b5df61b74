// The built-in default model: the arm's closed tracking loop.
//
//   clock t ──> [chart 3: reference] ──> p_ref
//   integrator q ──> [chart 1: forward kinematics] ──> p
//   de = ṗ_ref(t) + K·(p_ref − p)
//   [q; de] ──> [chart 2: resolved rate] ──> q̇ ──> integrator
//
// ṗ_ref is the analytic time derivative of the reference point
// (−1.2 sin t, 1.2 cos t, 5 cos 5t), not a numerical derivative of chart 3's
// output: it is exact at every time, so the loop has no lag and no start-up
// transient from the feed-forward, where a derivative block would add an O(h)
// error to every step and a spike at the first step (it has no previous value).
// With the exact feed-forward the continuous loop's error obeys ė = −K·e.
#pragma once

#include <array>
#include <memory>

#include "sim/engine/block.h"

namespace sim {

using Vec3 = std::array<double, 3>;

// Every signal of the loop at one evaluation.
struct LoopSignals {
  double t = 0;
  Vec3 q{}, qdot{}, p{}, p_ref{}, p_ref_dot{}, de{};
  double error = 0;  // |p_ref − p|, Euclidean
};

// The block paths of the default model, in the order the blocks are set up.
extern const char* const kReferencePath;          // chart 3
extern const char* const kForwardKinematicsPath;  // chart 1
extern const char* const kResolvedRatePath;       // chart 2

// ṗ_ref at time t.
Vec3 reference_velocity(double t);

// A reference given from outside the loop (a host's inputs) in place of
// chart 3's circle: the point to follow and its velocity, the feed-forward.
struct ExternalReference {
  Vec3 point{}, velocity{};
};

class TrackingLoop {
 public:
  TrackingLoop(host::MexFunction entry, double gain);
  // Sets every block up (111, 117, 102 each, in that order per block).
  void set_up();
  // One pass through the loop at (t, q); writes every signal to `out`, whose
  // qdot is the integrator's derivative. Allocates nothing.
  void evaluate(double t, const Vec3& q, bool major_time_step, LoopSignals* out);
  // Terminates every block; gives the first terminate error, empty if none.
  std::string terminate();

  // Follow `reference` (read at every evaluation; it must outlive the loop or
  // the next call) instead of chart 3's circle; null goes back to the circle.
  // Chart 3 is set up and terminated either way but not stepped while an
  // external reference is followed.
  void follow(const ExternalReference* reference) { external_ = reference; }

  static constexpr int kBlockCount = 3;
  Block& block(int i) { return *blocks_[i]; }
  double gain() const { return gain_; }

 private:
  double gain_;
  const ExternalReference* external_ = nullptr;
  std::unique_ptr<Block> reference_, kinematics_, resolved_rate_;
  Block* blocks_[kBlockCount];
};

}  // namespace sim
