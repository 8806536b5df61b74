// The per-chart metadata values: everything in which the three charts'
// checksum, autoinheritance, simulation-state and resolved-function answers
// differ, one table per chart (chart/cN/cN_metadata.cpp), reached through the
// chart's description (chart/charts.h).
#pragma once

#include "model/chart/metadata/autoinheritance.h"
#include "model/chart/metadata/check_sum.h"
#include "model/chart/metadata/resolved_functions.h"
#include "model/chart/metadata/sim_state.h"

struct ChartMetadata {
  ChartChecksum checksum;
  AutoinheritanceLayout autoinheritance;
  SimStateLayout sim_state;
  // A pointer: chart 2's rows are defined in a file of their own.
  const ResolvedFunctionTable* resolved_functions;
};

extern const ChartMetadata kChart1Metadata;
extern const ChartMetadata kChart2Metadata;
extern const ChartMetadata kChart3Metadata;

// Chart 2's 170 resolved-function rows (chart/c2/c2_resolved_functions.cpp).
extern const ResolvedFunctionTable kChart2ResolvedFunctions;
