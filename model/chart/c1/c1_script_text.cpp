// Chart 1's script: forward kinematics of the three-joint arm. The formulas
// use the literal link lengths, in the order and grouping the body computes
// them (unary minus binds before *, and * and + run left to right).
#include "model/chart/script_text.h"

namespace {

constexpr bool S = true;   // a statement, announced by the line hook
constexpr bool N = false;  // the function line, a comment or a blank line

constexpr ScriptLine kLines[] = {
    {1, N, "function [x, y, z] = fcn(u)"},
    {2, N, "% Forward kinematics: the end point (x, y, z) of the joint angles u."},
    {3, N, ""},
    {4, S, "q1 = u(1);"},
    {5, S, "q2 = u(2);"},
    {6, S, "q3 = u(3);"},
    {7, N, ""},
    {8, N, "% Link lengths (the formulas below use their values)"},
    {9, S, "a2 = 1;"},
    {10, S, "a3 = 0.2;"},
    {11, S, "L3 = 0.3;"},
    {12, S, "L4 = 0.5;"},
    {13, N, ""},
    {14, N, "% The end point"},
    {15, S, "s1 = sin(q1);"},
    {16, S, "c1 = cos(q1);"},
    {17, S, "s2 = sin(q2);"},
    {18, S, "c2 = cos(q2);"},
    {19, S, "s23 = sin(q2 + q3);"},
    {20, S, "c23 = cos(q2 + q3);"},
    {21, S, "x = -0.3*s1 + c1*c2 + 0.2*c1*c23 - 0.5*c1*s23;"},
    {22, S, "y = 0.3*c1 + c2*s1 + 0.2*s1*c23 - 0.5*s1*s23;"},
    {23, S, "z = -s2 - 0.5*c23 - 0.2*s23;"},
};

}  // namespace

const ScriptText kChart1ScriptText = {kLines, sizeof kLines / sizeof kLines[0]};
