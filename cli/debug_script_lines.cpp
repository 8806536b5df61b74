// The line numbers of the three block scripts: where a breakpoint can stop and
// what coverage counts.
#include "cli/debug_script_lines.h"

namespace debug {

namespace {

std::vector<int> lines_of(std::initializer_list<std::pair<int, int>> runs, int last) {
  std::vector<int> lines;
  for (const auto& [first, end] : runs)
    for (int line = first; line <= end; ++line) lines.push_back(line);
  lines.push_back(-last);  // the negated last line ends the script function
  return lines;
}

}  // namespace

const std::vector<ScriptBlock>& script_blocks() {
  static const std::vector<ScriptBlock> kBlocks = {
      {"c1", 1, "forward kinematics", lines_of({{4, 6}, {9, 12}, {15, 23}}, 23)},
      {"c2", 2, "resolved rate", lines_of({{4, 6}, {9, 12}, {15, 18}, {21, 35}, {40, 40}}, 40)},
      {"c3", 3, "reference", lines_of({{3, 6}}, 6)},
  };
  return kBlocks;
}

const ScriptBlock* find_script(const std::string& name) {
  for (const ScriptBlock& b : script_blocks())
    if (name == b.name) return &b;
  return nullptr;
}

const ScriptBlock* find_script(int file_number) {
  for (const ScriptBlock& b : script_blocks())
    if (file_number == b.file_number) return &b;
  return nullptr;
}

bool has_line(const ScriptBlock& block, int line) {
  for (int l : block.lines)
    if (l == line) return true;
  return false;
}

std::string line_ranges(const ScriptBlock& block) {
  std::string text;
  const std::vector<int>& lines = block.lines;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t j = i;
    while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += std::to_string(lines[i]);
    if (j > i) text += "-" + std::to_string(lines[j]);
    i = j + 1;
  }
  return text;
}

}  // namespace debug
