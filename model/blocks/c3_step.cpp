// Chart 3's block body: the reference trajectory (1.2 cos t, 1.2 sin t, sin 5t).
#include "host/runtime/mathutil.h"
#include "model/blocks/blocks.h"
#include "model/blocks/script_scope.h"
#include "model/shared/chart_instance.h"

// As chart 1: each statement after its line hook, operands read from the
// registered variables; the formulas use the literal radius 1.2.
void c3_Varnholt_step(ChartInstance* instance) {
  double r = 0;
  double nargin = 1;
  double nargout = 3;
  double t = 0;
  double x = 0, y = 0, z = 0;

  SimBlock* block = instance->block;
  const double* t_port = ssGetInputPortSignal(block, 0);
  double* x_port = ssGetOutputPortSignal(block, 1);
  double* y_port = ssGetOutputPortSignal(block, 2);
  double* z_port = ssGetOutputPortSignal(block, 3);

  script_chart_call(instance, kScriptBodyStartTag);
  t = *t_port;

  double* const addresses[kChart3ScriptVariableCount] = {&r, &nargin, &nargout, &t, &x, &y, &z};
  uint32_t scratch[kChart3ScriptVariableCount];
  script_scope_push(instance, addresses, scratch);
  script_function_entry(instance);

  script_line(instance, 3);
  r = 1.2;
  script_line(instance, 4);
  x = 1.2 * muDoubleScalarCos(t);
  script_line(instance, 5);
  y = 1.2 * muDoubleScalarSin(t);
  script_line(instance, 6);
  z = muDoubleScalarSin(5.0 * t);
  script_line(instance, -6);
  script_scope_pop();

  *x_port = x;
  *y_port = y;
  *z_port = z;
  script_chart_call(instance, kScriptBodyEndTag);
}
