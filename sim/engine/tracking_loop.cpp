// The closed tracking loop: wiring the three blocks and the feed-forward.
#include "sim/engine/tracking_loop.h"

#include <cmath>

#include "host/runtime/mathutil.h"

namespace sim {

// Runs the loop one evaluation at a time: the reference point and its velocity first, then the
// point computed from q, then the error and the corrected velocity de, and last qdot from [q; de].
// The order matters, because each stage reads what an earlier one wrote into the LoopSignals. The
// blocks keep state between calls, so set_up() has to come before the first evaluate() and
// terminate() after the last.
const char* const kReferencePath = "Varnholt/Reference";
const char* const kForwardKinematicsPath = "Varnholt/Forward kinematics";
const char* const kResolvedRatePath = "Varnholt/Resolved rate";

namespace {
constexpr double kReferenceRadius = 1.2;
constexpr double kReferenceHeightFrequency = 5.0;
}  // namespace

Vec3 reference_velocity(double t) {
  // d/dt (1.2 cos t, 1.2 sin t, sin 5t), with the host's sin and cos that the
  // blocks import: the reference block has just asked them for t and 5t, whose
  // results they keep
  return {-kReferenceRadius * muDoubleScalarSin(t), kReferenceRadius * muDoubleScalarCos(t),
          kReferenceHeightFrequency * muDoubleScalarCos(kReferenceHeightFrequency * t)};
}

// blocks_ is declared after the three owning pointers, so they are already filled when its
// initializer calls get(); declared before them, it would read pointers not yet constructed.
TrackingLoop::TrackingLoop(host::MexFunction entry, double gain)
    : gain_(gain), reference_(std::make_unique<Block>(entry, 3, kReferencePath)),
      kinematics_(std::make_unique<Block>(entry, 1, kForwardKinematicsPath)),
      resolved_rate_(std::make_unique<Block>(entry, 2, kResolvedRatePath)),
      blocks_{reference_.get(), kinematics_.get(), resolved_rate_.get()} {}

void TrackingLoop::set_up() {
  for (Block* b : blocks_) b->set_up();
}

void TrackingLoop::evaluate(double t, const Vec3& q, bool major_time_step, LoopSignals* out) {
  out->t = t;
  out->q = q;

  if (external_) {
    out->p_ref = external_->point;
    out->p_ref_dot = external_->velocity;
  } else {
    reference_->input(0)[0] = t;
    reference_->outputs(t, major_time_step);
    for (int i = 0; i < 3; ++i) out->p_ref[i] = reference_->output(i + 1);
    out->p_ref_dot = reference_velocity(t);
  }

  double* u = kinematics_->input(0);
  for (int i = 0; i < 3; ++i) u[i] = q[i];
  kinematics_->outputs(t, major_time_step);
  for (int i = 0; i < 3; ++i) out->p[i] = kinematics_->output(i + 1);

  double squared = 0;
  for (int i = 0; i < 3; ++i) {
    const double e = out->p_ref[i] - out->p[i];
    // With gain 10, a reference velocity of 1.2 and an error of 0.01 on one axis, de is 1.2 + 10 *
    // 0.01 = 1.3 on that axis.
    out->de[i] = out->p_ref_dot[i] + gain_ * e;
    squared += e * e;
  }
  out->error = std::sqrt(squared);

  double* w = resolved_rate_->input(0);
  for (int i = 0; i < 3; ++i) {
    w[i] = q[i];
    // One six-element input holds both vectors: q in elements 0 to 2, de in 3 to 5.
    w[3 + i] = out->de[i];
  }
  resolved_rate_->outputs(t, major_time_step);
  for (int i = 0; i < 3; ++i) out->qdot[i] = resolved_rate_->output(1, i);
}

std::string TrackingLoop::terminate() {
  std::string first;
  for (Block* b : blocks_) {
    // Every block is terminated even after one reports an error; later errors are dropped in
    // favour of the first.
    std::string e = b->terminate();
    if (first.empty()) first = e;
  }
  return first;
}

}  // namespace sim
