// The three script blocks as the debugger shows them: their names, their
// chart file numbers, their text and the numbered lines each script
// announces, in order. After its last statement a script announces the
// negated number of that line: the end of its function, which the user
// calls "end", never a line.
#pragma once

#include <string>
#include <vector>

#include "model/chart/script_text.h"

namespace debug {

struct ScriptBlock {
  const char* name;   // "c1": what the user types
  int file_number;    // the chart file number the block registers with
  const char* title;  // what the block computes
  const ScriptText* text;
  std::vector<int> lines;  // the statement lines in order
  int end_marker;          // what the script announces at its end: -lines.back()
};

const std::vector<ScriptBlock>& script_blocks();
const ScriptBlock* find_script(const std::string& name);
const ScriptBlock* find_script(int file_number);
// Whether `line` is one of the script's statement lines (the end is not).
bool has_line(const ScriptBlock& block, int line);
// "4-6, 9-12, 15-23": the lines, runs of consecutive numbers joined.
std::string line_ranges(const ScriptBlock& block);
// "line 40", or "end" for the script's end marker, of the chart whose file
// number is `file_number`.
std::string line_name(int file_number, int line);
// The text of line `number` of the script (null when it has no such line: the
// end marker among them).
const char* source_of(const ScriptBlock& block, int number);
// The number of the script's last line.
int last_line(const ScriptBlock& block);

}  // namespace debug
