// The chart checksum: four numbers that identify a compiled chart.
#pragma once

#include <cstdint>

#include "host/runtime/mx.h"

struct ChartChecksum {
  uint32_t words[4];
};

// Writes the four numbers, in order, into the 1x4 double matrix in `slot`.
void write_chart_check_sum(mxArray* slot, const ChartChecksum& checksum);
