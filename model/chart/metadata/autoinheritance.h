// The autoinheritance description of a chart: the sizes, types and complexity
// of its inputs and outputs, built from a table of port sizes.
#pragma once

#include "host/runtime/mx.h"

struct PortSize {
  double rows;
  double columns;
};

struct AutoinheritanceLayout {
  // 22 characters identifying the chart's interface; the autoinheritance query
  // names it to select the chart.
  const char* interface_checksum;
  const PortSize* inputs;
  int input_count;
  const PortSize* outputs;
  int output_count;
};

// A new 1x1 struct with the fields checksum, inputs, parameters, outputs and
// locals. Every port is a real double. The caller owns it.
mxArray* build_autoinheritance_info(const AutoinheritanceLayout& layout);
