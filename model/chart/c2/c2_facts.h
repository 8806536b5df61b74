// Chart 2's facts (joint angles and desired end-point velocity in, joint
// rates out): what every layer may know of it without the model library.
#pragma once

#include "model/chart/chart_facts.h"

inline constexpr ChartFacts kChart2Facts = {
    .number = 2,
    .name = "c2",
    .title = "resolved rate",
    .input_widths = {6},
    .input_count = 1,
    .output_widths = {3},
    .output_count = 1,
    .script = &kChart2ScriptText,
};
