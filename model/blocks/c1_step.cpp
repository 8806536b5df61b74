// Chart 1's block body: forward kinematics of the three-joint arm, from the
// joint angles u = (q1, q2, q3) to the end point (x, y, z).
#include "host/runtime/mathutil.h"
#include "model/blocks/arm_geometry.h"
#include "model/blocks/blocks.h"
#include "model/blocks/script_scope.h"
#include "model/shared/chart_instance.h"

// Every statement runs after the line hook of its line and reads its operands
// from the registered variables, which the debugger may have changed during
// the hook. The arithmetic is in the order and grouping of the script.
void c1_Varnholt_step(ChartInstance* instance) {
  double q1 = 0, q2 = 0, q3 = 0, a2 = 0, a3 = 0, L3 = 0, L4 = 0;
  double s1 = 0, c1 = 0, s2 = 0, c2 = 0, s23 = 0, c23 = 0;
  double nargin = 1;
  double nargout = 3;
  double u[3];
  double x = 0, y = 0, z = 0;

  SimBlock* block = instance->block;
  const double* u_port = ssGetInputPortSignal(block, 0);
  double* x_port = ssGetOutputPortSignal(block, 1);
  double* y_port = ssGetOutputPortSignal(block, 2);
  double* z_port = ssGetOutputPortSignal(block, 3);

  script_chart_call(instance, kScriptBodyStartTag);
  for (int k = 0; k < 3; ++k) u[k] = u_port[k];

  double* const addresses[kChart1ScriptVariableCount] = {
      &q1, &q2,  &q3,  &a2,     &a3,      &L3, &L4, &s1, &c1, &s2,
      &c2, &s23, &c23, &nargin, &nargout, u,   &x,  &y,  &z};
  uint32_t scratch[kChart1ScriptVariableCount];
  script_scope_push(instance, addresses, scratch);
  script_function_entry(instance);

  script_line(instance, 4);
  q1 = u[0];
  script_line(instance, 5);
  q2 = u[1];
  script_line(instance, 6);
  q3 = u[2];
  script_line(instance, 9);
  a2 = arm_geometry::kUpperArm;
  script_line(instance, 10);
  a3 = arm_geometry::kForearmOffset;
  script_line(instance, 11);
  L3 = arm_geometry::kShoulderOffset;
  script_line(instance, 12);
  L4 = arm_geometry::kForearm;
  script_line(instance, 15);
  s1 = muDoubleScalarSin(q1);
  script_line(instance, 16);
  c1 = muDoubleScalarCos(q1);
  script_line(instance, 17);
  s2 = muDoubleScalarSin(q2);
  script_line(instance, 18);
  c2 = muDoubleScalarCos(q2);
  script_line(instance, 19);
  s23 = muDoubleScalarSin(q2 + q3);
  script_line(instance, 20);
  c23 = muDoubleScalarCos(q2 + q3);  // the sum formed again: q2, q3 may have changed
  // The formulas use the link lengths as the script's literals do, not its
  // variables (a2 = 1 is not multiplied in).
  using namespace arm_geometry;
  script_line(instance, 21);
  x = ((-kShoulderOffset * s1 + c1 * c2) + (kForearmOffset * c1) * c23) - (kForearm * c1) * s23;
  script_line(instance, 22);
  y = ((kShoulderOffset * c1 + c2 * s1) + (kForearmOffset * s1) * c23) - (kForearm * s1) * s23;
  script_line(instance, 23);
  z = ((-s2) - kForearm * c23) - kForearmOffset * s23;
  script_line(instance, -23);
  script_scope_pop();

  *x_port = x;
  *y_port = y;
  *z_port = z;
  script_chart_call(instance, kScriptBodyEndTag);
}
