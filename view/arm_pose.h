// Where the arm's joints are for given joint angles, and how near that pose is
// to singular: chart 1's kinematics and chart 2's Jacobian with the blocks'
// own link lengths (blocks/arm_geometry.h) and the host's sin and cos, the
// arithmetic in the blocks' order, so that the end point is the one chart 1
// gives, bit for bit.
#pragma once

#include "sim/engine/tracking_loop.h"

namespace view {

// The points the drawn arm passes through, from the base (the origin, on the
// axis of joint 1) to the end point.
struct ArmPose {
  sim::Vec3 shoulder;  // beside the base axis, on the axis of joint 2
  sim::Vec3 elbow;     // on the axis of joint 3
  sim::Vec3 wrist;     // the forearm's bend: elbow + a3 along the upper arm's direction
  sim::Vec3 end;       // chart 1's end point p
};

ArmPose arm_pose(const sim::Vec3& q);

// |det J| of chart 2's Jacobian at q: zero where the arm is singular (the
// elbow fully bent or stretched, or the end point on the base axis).
double jacobian_determinant_magnitude(const sim::Vec3& q);

}  // namespace view
