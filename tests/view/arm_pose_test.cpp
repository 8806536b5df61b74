// The drawn arm is the blocks' arm: its end point is chart 1's output to the
// bit (run through the model library as the simulator runs it), its joints lie
// the link lengths apart, and |det J| is the determinant of the end point's
// derivative, zero at the singular poses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/runtime/host_session.h"
#include "sim/engine/block.h"
#include "view/arm_pose.h"

namespace {

using sim::Vec3;

host::MexFunction entry() {
  static host::ModelLibrary* library = [] {
    auto* l = new host::ModelLibrary;
    std::string error;
    if (!l->open(VARNHOLT_MODEL_LIBRARY_PATH, &error)) {
      ADD_FAILURE() << "cannot load the model library: " << error;
      std::abort();
    }
    return l;
  }();
  return library->entry();
}

uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }

// The singular elbow: 0.5·cos q3 + 0.2·sin q3 = 0.
const double kSingularElbow = -std::atan(2.5);

// Poses around the arm's range and beyond it: zero and its sign, the default
// run's start, the singular elbow, angles of many turns, the huge arguments
// whose sin and cos take the long reduction, and NaN.
const std::vector<Vec3> kPoses = {
    {0, 0, 0},
    {-0.0, -0.0, -0.0},
    {0.3, -1.2, 2.0},
    {M_PI, M_PI / 2, -M_PI},
    {1, 0.5, kSingularElbow},
    {-2.5, 3.1, 0.7},
    {100, -250.5, 1e3},
    {1e22, -1e300, 3e15},
    {5e-324, 1e-300, -1e-17},
    {NAN, 0, 0},
    {0, 0, NAN},
};

TEST(ArmPose, TheEndPointIsChartOnesOutputToTheBit) {
  sim::Block kinematics(entry(), 1, "Varnholt/View kinematics");
  kinematics.set_up();
  for (const Vec3& q : kPoses) {
    for (int i = 0; i < 3; ++i) kinematics.input(0)[i] = q[i];
    kinematics.outputs(0, true);
    const Vec3 end = view::arm_pose(q).end;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(bits(end[i]), bits(kinematics.output(i + 1)))
          << "q = (" << q[0] << ", " << q[1] << ", " << q[2] << "), coordinate " << i;
  }
  EXPECT_EQ(kinematics.terminate(), "");
}

TEST(ArmPose, TheJointsLieTheLinkLengthsApart) {
  for (const Vec3& q :
       std::vector<Vec3>{{0, 0, 0}, {0.3, -1.2, 2.0}, {-2.5, 3.1, 0.7}, {4, 1, -2}}) {
    const view::ArmPose pose = view::arm_pose(q);
    const Vec3 upper = minus(pose.elbow, pose.shoulder);
    const Vec3 offset = minus(pose.wrist, pose.elbow);
    const Vec3 forearm = minus(pose.end, pose.wrist);
    EXPECT_NEAR(norm(pose.shoulder), 0.3, 1e-15);
    EXPECT_EQ(pose.shoulder[2], 0.0);
    EXPECT_NEAR(norm(upper), 1.0, 1e-15);
    EXPECT_NEAR(norm(offset), 0.2, 1e-15);
    EXPECT_NEAR(norm(forearm), 0.5, 1e-15);
    // The shoulder offset is across the arm's plane, a3 along the upper arm's
    // direction turned by q3, L4 across a3.
    EXPECT_NEAR(dot(pose.shoulder, upper), 0, 1e-15);
    EXPECT_NEAR(dot(pose.shoulder, forearm), 0, 1e-15);
    EXPECT_NEAR(dot(offset, forearm), 0, 1e-15);
  }
}

// The determinant of central differences of the end point.
double numeric_determinant(const Vec3& q) {
  const double h = 1e-6;
  double J[3][3];
  for (int j = 0; j < 3; ++j) {
    Vec3 up = q, down = q;
    up[j] += h;
    down[j] -= h;
    const Vec3 a = view::arm_pose(up).end, b = view::arm_pose(down).end;
    for (int i = 0; i < 3; ++i) J[i][j] = (a[i] - b[i]) / (2 * h);
  }
  return J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) -
         J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
         J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
}

TEST(ArmPose, TheDeterminantIsThatOfTheEndPointsDerivative) {
  for (const Vec3& q : std::vector<Vec3>{{0, 0, 0}, {0.3, -1.2, 2.0}, {-2.5, 3.1, 0.7}, {1, 2, 3}})
    EXPECT_NEAR(view::jacobian_determinant_magnitude(q), std::fabs(numeric_determinant(q)), 1e-8)
        << "q = (" << q[0] << ", " << q[1] << ", " << q[2] << ")";
  // Singular: the elbow at its limit, whatever the other joints do; and the
  // wrist centre over the shoulder's axis (c2 + 0.2·c23 − 0.5·s23 = 0, here with q3 = 0).
  for (const Vec3& q :
       std::vector<Vec3>{{0, 0, kSingularElbow}, {2, -1, kSingularElbow}, {0.4, std::atan(2.4), 0}})
    EXPECT_LT(view::jacobian_determinant_magnitude(q), 1e-15)
        << "q = (" << q[0] << ", " << q[1] << ", " << q[2] << ")";
  EXPECT_TRUE(std::isnan(view::jacobian_determinant_magnitude({NAN, 0, 0})));
}

}  // namespace
