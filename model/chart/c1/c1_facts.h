// Chart 1's facts (joint angles in, the end point's x, y, z out): what every
// layer may know of it without the model library.
#pragma once

#include "model/chart/chart_facts.h"

inline constexpr ChartFacts kChart1Facts = {
    .number = 1,
    .name = "c1",
    .title = "forward kinematics",
    .input_widths = {3},
    .input_count = 1,
    .output_widths = {1, 1, 1},
    .output_count = 3,
    .script = &kChart1ScriptText,
};
