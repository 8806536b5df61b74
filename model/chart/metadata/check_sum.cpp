// Writes a chart's four checksum numbers into the caller's 1x4 matrix.
#include "model/chart/metadata/check_sum.h"

void write_chart_check_sum(mxArray* slot, const ChartChecksum& checksum) {
  double* elements = mxGetPr(slot);
  // Every word is below 2^32, so each double holds it exactly.
  for (int i = 0; i < 4; ++i) elements[i] = static_cast<double>(checksum.words[i]);
}
