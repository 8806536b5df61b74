// Chart 2's block body: not built yet, so it refuses to compute rather than
// output anything.
#include "blocks/blocks.h"
#include "host/sfrt.h"

void c2_Varnholt_step(ChartInstance*) {
  sfrt_raise_error("The resolved-rate block (chart 2) is not built yet.");
}
