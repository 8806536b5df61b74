// The model's three charts, each described by the table in its own folder
// (chart/cN/cN_values.cpp), by chart number from 1.
#pragma once

#include "model/shared/chart_description.h"

extern const ChartDescription kChart1Description;
extern const ChartDescription kChart2Description;
extern const ChartDescription kChart3Description;

inline constexpr const ChartDescription* kChartDescriptions[] = {
    &kChart1Description, &kChart2Description, &kChart3Description};
inline constexpr int kChartCount = sizeof kChartDescriptions / sizeof kChartDescriptions[0];
