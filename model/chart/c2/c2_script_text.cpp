// Chart 2's script: resolved rates of the three-joint arm, the joint rates
// y = pinv(J)*de for a desired end-point velocity de, J being the partial
// derivatives of chart 1's end point. The formulas use the literal link
// lengths, in the order and grouping the body computes them (unary minus
// binds before *, and * and + run left to right).
#include "model/chart/script_text.h"

namespace {

constexpr bool S = true;   // a statement, announced by the line hook
constexpr bool N = false;  // the function line, a comment or a blank line

constexpr ScriptLine kLines[] = {
    {1, N, "function y = fcn(u)"},
    {2, N, "% Resolved rates: the joint rates y that give the end-point velocity de."},
    {3, N, ""},
    {4, S, "q1 = u(1);"},
    {5, S, "q2 = u(2);"},
    {6, S, "q3 = u(3);"},
    {7, N, ""},
    {8, N, "% The desired end-point velocity"},
    {9, S, "dx1 = u(4);"},
    {10, S, "dx2 = u(5);"},
    {11, S, "dx3 = u(6);"},
    {12, S, "de = [dx1; dx2; dx3];"},
    {13, N, ""},
    {14, N, "% Link lengths (the formulas below use their values)"},
    {15, S, "a2 = 1;"},
    {16, S, "a3 = 0.2;"},
    {17, S, "L3 = 0.3;"},
    {18, S, "L4 = 0.5;"},
    {19, N, ""},
    {20, N, "% The Jacobian of the end point; J(3,1) is 0"},
    {21, S, "s1 = sin(q1);"},
    {22, S, "c1 = cos(q1);"},
    {23, S, "s2 = sin(q2);"},
    {24, S, "c2 = cos(q2);"},
    {25, S, "s23 = sin(q2 + q3);"},
    {26, S, "c23 = cos(q2 + q3);"},
    {27, S, "J11 = -s1*c2 - 0.3*c1 + 0.5*s1*s23 - 0.2*s1*c23;"},
    {28, S, "J21 = -0.3*s1 + c1*c2 - 0.5*c1*s23 + 0.2*c1*c23;"},
    {29, S, "J12 = -c1*s2 - 0.5*c1*c23 - 0.2*c1*s23;"},
    {30, S, "J22 = -s1*s2 - 0.5*s1*c23 - 0.2*s1*s23;"},
    {31, S, "J32 = 0.5*s23 - c2 - 0.2*c23;"},
    {32, S, "J13 = -0.5*c1*c23 - 0.2*c1*s23;"},
    {33, S, "J23 = -0.5*s1*c23 - 0.2*s1*s23;"},
    {34, S, "J33 = 0.5*s23 - 0.2*c23;"},
    {35, S, "J = [J11 J12 J13; J21 J22 J23; 0 J32 J33];"},
    {36, N, ""},
    {37, N, "% Minimum-norm least-squares joint rates: the pseudo-inverse drops the"},
    {38, N, "% directions of singular values within its tolerance, so that y stays"},
    {39, N, "% finite near a singular pose."},
    {40, S, "y = pinv(J)*de;"},
};

}  // namespace

const ScriptText kChart2ScriptText = {kLines, sizeof kLines / sizeof kLines[0]};
