// Chart 2's block body: resolved rates of the three-joint arm. From the joint
// angles and a desired end-point velocity u = (q1, q2, q3, dx1, dx2, dx3) it
// forms the arm's Jacobian J (the partial derivatives of chart 1's end point)
// and gives the joint rates y = pinv(J)·de.
#include "host/runtime/mathutil.h"
#include "model/blocks/arm_geometry.h"
#include "model/blocks/blocks.h"
#include "model/blocks/script_scope.h"
#include "model/linalg/linalg.h"
#include "model/shared/chart_instance.h"
#include "model/shared/machine_globals.h"

// Every statement runs after the line hook of its line and reads its operands
// from the registered variables, which the debugger may have changed during
// the hook. The arithmetic is in the order and grouping of the script: each
// constant is multiplied into its first trigonometric factor before the
// second, and the terms are combined left to right.
void c2_Varnholt_step(ChartInstance* instance) {
  double q1 = 0, q2 = 0, q3 = 0, dx1 = 0, dx2 = 0, dx3 = 0;
  double de[3] = {0, 0, 0};
  double a2 = 0, a3 = 0, L3 = 0, L4 = 0;
  double s1 = 0, c1 = 0, s2 = 0, c2 = 0, s23 = 0, c23 = 0;
  double J11 = 0, J21 = 0, J12 = 0, J22 = 0, J32 = 0, J13 = 0, J23 = 0, J33 = 0;
  double J[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  double nargin = 1;
  double nargout = 1;
  double u[6];
  double y[3] = {0, 0, 0};

  SimBlock* block = instance->block;
  double* y_port = ssGetOutputPortSignal(block, 1);
  const double* u_port = ssGetInputPortSignal(block, 0);

  script_chart_call(instance, kScriptBodyStartTag);
  for (int k = 0; k < 6; ++k) u[k] = u_port[k];

  double* const addresses[kChart2ScriptVariableCount] = {
      &q1,  &q2,  &q3,  &dx1, &dx2, &dx3, de,   &a2,  &a3,  &L3,  &L4, &s1,     &c1,      &s2, &c2,
      &s23, &c23, &J11, &J21, &J12, &J22, &J32, &J13, &J23, &J33, J,   &nargin, &nargout, u,   y};
  uint32_t scratch[kChart2ScriptVariableCount];
  script_scope_push(instance, addresses, scratch);
  script_function_entry(instance);

  script_line(instance, 4);
  q1 = u[0];
  script_line(instance, 5);
  q2 = u[1];
  script_line(instance, 6);
  q3 = u[2];
  script_line(instance, 9);
  dx1 = u[3];
  script_line(instance, 10);
  dx2 = u[4];
  script_line(instance, 11);
  dx3 = u[5];
  script_line(instance, 12);
  de[0] = dx1;
  de[1] = dx2;
  de[2] = dx3;
  script_line(instance, 15);
  a2 = arm_geometry::kUpperArm;
  script_line(instance, 16);
  a3 = arm_geometry::kForearmOffset;
  script_line(instance, 17);
  L3 = arm_geometry::kShoulderOffset;
  script_line(instance, 18);
  L4 = arm_geometry::kForearm;
  script_line(instance, 21);
  s1 = muDoubleScalarSin(q1);
  script_line(instance, 22);
  c1 = muDoubleScalarCos(q1);
  script_line(instance, 23);
  s2 = muDoubleScalarSin(q2);
  script_line(instance, 24);
  c2 = muDoubleScalarCos(q2);
  script_line(instance, 25);
  s23 = muDoubleScalarSin(q2 + q3);
  script_line(instance, 26);
  c23 = muDoubleScalarCos(q2 + q3);  // the sum formed again: q2, q3 may have changed
  // The formulas use the link lengths as the script's literals do, not its
  // variables (a2 = 1 is not multiplied in); −0.3 and −0.5 are the negated
  // doubles 0.3 and 0.5.
  using namespace arm_geometry;
  script_line(instance, 27);
  J11 = (((-s1) * c2 - kShoulderOffset * c1) + (kForearm * s1) * s23) - (kForearmOffset * s1) * c23;
  script_line(instance, 28);
  J21 = ((-kShoulderOffset * s1 + c1 * c2) - (kForearm * c1) * s23) + (kForearmOffset * c1) * c23;
  script_line(instance, 29);
  J12 = ((-c1) * s2 - (kForearm * c1) * c23) - (kForearmOffset * c1) * s23;
  script_line(instance, 30);
  J22 = ((-s1) * s2 - (kForearm * s1) * c23) - (kForearmOffset * s1) * s23;
  script_line(instance, 31);
  J32 = (kForearm * s23 - c2) - kForearmOffset * c23;
  script_line(instance, 32);
  J13 = (-kForearm * c1) * c23 - (kForearmOffset * c1) * s23;
  script_line(instance, 33);
  J23 = (-kForearm * s1) * c23 - (kForearmOffset * s1) * s23;
  script_line(instance, 34);
  J33 = kForearm * s23 - kForearmOffset * c23;
  script_line(instance, 35);
  // Column-major; J(3, 1) is the constant +0.
  J[0] = J11;
  J[1] = J21;
  J[2] = 0.0;
  J[3] = J12;
  J[4] = J22;
  J[5] = J32;
  J[6] = J13;
  J[7] = J23;
  J[8] = J33;
  script_line(instance, 40);
  {
    double A[9];
    for (int k = 0; k < 9; ++k) A[k] = J[k];
    double P[9];
    // The numbers the linear algebra's checks report a refused index with.
    const CheckSite site{machine_debug_number, instance->chart_number, instance->instance_number};
    pinv(site, A, P);  // raises on a non-finite J and does not return
    double v[3];
    for (int k = 0; k < 3; ++k) v[k] = de[k];
    // Row i of P against v, each product rounded before it is added, every
    // sum started at +0 (so a zero velocity gives +0 exactly).
    for (int i = 0; i < 3; ++i) {
      y[i] = 0.0;
      for (int j = 0; j < 3; ++j) {
        const double product = P[i + 3 * j] * v[j];
        y[i] = y[i] + product;
      }
    }
  }
  script_line(instance, -40);
  script_scope_pop();

  for (int k = 0; k < 3; ++k) y_port[k] = y[k];
  script_chart_call(instance, kScriptBodyEndTag);
}
