// The drawn arm's joints and its distance from singular, as the blocks compute
// them.
#include "view/arm_pose.h"

#include <cmath>

#include "host/runtime/mathutil.h"
#include "model/blocks/arm_geometry.h"

namespace view {

namespace {

using namespace arm_geometry;

// The sines and cosines the blocks take of the joint angles, by the same
// functions (the host's).
struct Angles {
  double s1, c1, s2, c2, s23, c23;
};

Angles angles_of(const sim::Vec3& q) {
  const double q23 = q[1] + q[2];
  return {muDoubleScalarSin(q[0]), muDoubleScalarCos(q[0]), muDoubleScalarSin(q[1]),
          muDoubleScalarCos(q[1]), muDoubleScalarSin(q23),  muDoubleScalarCos(q23)};
}

}  // namespace

ArmPose arm_pose(const sim::Vec3& q) {
  const auto [s1, c1, s2, c2, s23, c23] = angles_of(q);
  ArmPose pose;
  // Chart 1's x and y sum their terms in the order of the chain (the shoulder
  // offset, the upper arm, a3, L4), so every partial sum is a joint's place
  // and the last is the end point to the bit. Its z adds L4's term before
  // a3's: the wrist's z is the geometric one, the end point's chart 1's.
  pose.shoulder = {-kShoulderOffset * s1, kShoulderOffset * c1, 0.0};
  pose.elbow = {pose.shoulder[0] + c1 * c2, pose.shoulder[1] + c2 * s1, -s2};
  pose.wrist = {pose.elbow[0] + (kForearmOffset * c1) * c23,
                pose.elbow[1] + (kForearmOffset * s1) * c23, pose.elbow[2] - kForearmOffset * s23};
  pose.end = {pose.wrist[0] - (kForearm * c1) * s23, pose.wrist[1] - (kForearm * s1) * s23,
              (pose.elbow[2] - kForearm * c23) - kForearmOffset * s23};
  return pose;
}

double jacobian_determinant_magnitude(const sim::Vec3& q) {
  const auto [s1, c1, s2, c2, s23, c23] = angles_of(q);
  // Chart 2's entries, each in its order; J31 is the constant 0.
  const double J11 =
      (((-s1) * c2 - kShoulderOffset * c1) + (kForearm * s1) * s23) - (kForearmOffset * s1) * c23;
  const double J21 =
      ((-kShoulderOffset * s1 + c1 * c2) - (kForearm * c1) * s23) + (kForearmOffset * c1) * c23;
  const double J12 = ((-c1) * s2 - (kForearm * c1) * c23) - (kForearmOffset * c1) * s23;
  const double J22 = ((-s1) * s2 - (kForearm * s1) * c23) - (kForearmOffset * s1) * s23;
  const double J32 = (kForearm * s23 - c2) - kForearmOffset * c23;
  const double J13 = (-kForearm * c1) * c23 - (kForearmOffset * c1) * s23;
  const double J23 = (-kForearm * s1) * c23 - (kForearmOffset * s1) * s23;
  const double J33 = kForearm * s23 - kForearmOffset * c23;
  // Expanded along the first column, whose third entry is zero.
  const double minor11 = J22 * J33 - J23 * J32;
  const double minor21 = J12 * J33 - J13 * J32;
  return std::fabs(J11 * minor11 - J21 * minor21);
}

}  // namespace view
