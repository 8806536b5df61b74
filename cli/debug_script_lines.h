// The three script blocks as the debugger shows them: their names, their
// chart file numbers and the numbered lines each script announces, in order.
#pragma once

#include <string>
#include <vector>

namespace debug {

struct ScriptBlock {
  const char* name;   // "c1": what the user types
  int file_number;    // the chart file number the block registers with
  const char* title;  // what the block computes
  std::vector<int> lines;  // in the order the script runs them; the last is negative
};

const std::vector<ScriptBlock>& script_blocks();
const ScriptBlock* find_script(const std::string& name);
const ScriptBlock* find_script(int file_number);
bool has_line(const ScriptBlock& block, int line);
// "4-6, 9-12, 15-23, -23": the lines, runs of consecutive numbers joined.
std::string line_ranges(const ScriptBlock& block);

}  // namespace debug
