// The model's charts, in chart-number order from 1: the one list a new chart
// joins (see "Adding a chart" in docs/architecture.md).
#pragma once

#include "model/chart/c1/c1_facts.h"
#include "model/chart/c2/c2_facts.h"
#include "model/chart/c3/c3_facts.h"

inline constexpr const ChartFacts* kChartFacts[] = {&kChart1Facts, &kChart2Facts, &kChart3Facts};
inline constexpr int kChartFactCount = sizeof kChartFacts / sizeof kChartFacts[0];
