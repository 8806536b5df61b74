// Chart 3's script: the reference trajectory, a circle of radius 1.2 in the
// x-y plane with a height that oscillates five times per revolution. The
// formulas use the literal radius.
#include "model/chart/script_text.h"

namespace {

constexpr bool S = true;   // a statement, announced by the line hook
constexpr bool N = false;  // the function line or a comment

constexpr ScriptLine kLines[] = {
    {1, N, "function [x, y, z] = fcn(t)"},
    {2, N, "% The reference point at time t"},
    {3, S, "r = 1.2;"},
    {4, S, "x = 1.2*cos(t);"},
    {5, S, "y = 1.2*sin(t);"},
    {6, S, "z = sin(5*t);"},
};

}  // namespace

const ScriptText kChart3ScriptText = {kLines, sizeof kLines / sizeof kLines[0]};
