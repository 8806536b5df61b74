// What a tool may know of a chart without the model library: its number and
// name, its ports and their widths, and its script's text. Plain data with no
// dependencies beyond the script text, so the engine, the faces and the model
// alike read the one record each chart keeps in its own folder
// (chart/cN/cN_facts.h); the model's description takes its number and port
// counts from it.
#pragma once

#include "model/chart/script_text.h"

// Enough ports for every chart; the counts say how many are used.
inline constexpr int kMaxChartPorts = 4;

struct ChartFacts {
  int number;         // 1, 2, ...: the chart's file number and its number in every query
  const char* name;   // as a caller of one block names it: "c1"
  const char* title;  // what the chart computes, as the debugger lists it
  // Data input ports from port 0, and data output ports from port 1 (output
  // port 0 belongs to no data item and is one wide).
  int input_widths[kMaxChartPorts];
  int input_count;
  int output_widths[kMaxChartPorts];
  int output_count;
  const ScriptText* script;  // read by the debugger, never run
};

// The elements of all input ports, or of all data output ports.
constexpr int total_width(const int (&widths)[kMaxChartPorts], int count) {
  int total = 0;
  for (int k = 0; k < count; ++k) total += widths[k];
  return total;
}
