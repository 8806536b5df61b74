// The bodies of the three script blocks, each run once per outputs call by its
// chart's gateway.
#pragma once

struct ChartInstance;

void c1_Varnholt_step(ChartInstance* instance);  // forward kinematics
void c2_Varnholt_step(ChartInstance* instance);  // resolved rates through the pseudo-inverse
void c3_Varnholt_step(ChartInstance* instance);  // reference trajectory
