// Chart 3's facts (time in, the reference point's x, y, z out): what every
// layer may know of it without the model library.
#pragma once

#include "model/chart/chart_facts.h"

inline constexpr ChartFacts kChart3Facts = {
    .number = 3,
    .name = "c3",
    .title = "reference",
    .input_widths = {1},
    .input_count = 1,
    .output_widths = {1, 1, 1},
    .output_count = 3,
    .script = &kChart3ScriptText,
};
