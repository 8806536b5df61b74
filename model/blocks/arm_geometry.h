// The arm's link lengths: one place for the kinematics of chart 1, the
// Jacobian of chart 2 and the tools that draw the arm, so that what they draw
// is the arm the blocks compute.
#pragma once

namespace arm_geometry {

// The script's a2 = 1: shoulder to elbow. The formulas leave its factor out
// (a multiplication by 1 is exact), so only the script's variable shows it.
constexpr double kUpperArm = 1.0;
constexpr double kForearmOffset = 0.2;   // the script's a3: elbow along the upper arm's direction
constexpr double kShoulderOffset = 0.3;  // the script's L3: the shoulder beside the base axis
constexpr double kForearm = 0.5;         // the script's L4: elbow to end point, across a3

}  // namespace arm_geometry
