// The charts' block scripts (from the table of chart facts): their text, where a breakpoint can
// stop and what coverage counts.
#include "cli/debug_script_lines.h"

#include "model/chart/chart_table.h"

namespace debug {

namespace {

// The lines the hook announces: every statement line (then the negated last
// one, which ends the script function: ScriptBlock::end_marker).
std::vector<int> lines_of(const ScriptText& text) {
  std::vector<int> lines;
  for (int k = 0; k < text.count; ++k)
    if (text.lines[k].statement) lines.push_back(text.lines[k].number);
  return lines;
}

ScriptBlock block_of(const ChartFacts& chart) {
  std::vector<int> lines = lines_of(*chart.script);
  const int end_marker = lines.empty() ? 0 : -lines.back();
  return ScriptBlock{chart.name,   chart.number,     chart.title,
                     chart.script, std::move(lines), end_marker};
}

}  // namespace

const std::vector<ScriptBlock>& script_blocks() {
  // Built on the first call and kept until the program ends, so the pointers find_script hands out
  // stay valid between calls.
  static const std::vector<ScriptBlock> kBlocks = [] {
    std::vector<ScriptBlock> blocks;
    for (const ChartFacts* chart : kChartFacts) blocks.push_back(block_of(*chart));
    return blocks;
  }();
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
    // Moves j to the last number of the consecutive run that starts at i. For 4, 5, 6, 9 the first
    // pass ends at 6 and writes "4-6"; the next starts at 9, finds no neighbour and writes "9"
    // alone.
    std::size_t j = i;
    while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += std::to_string(lines[i]);
    if (j > i) text += "-" + std::to_string(lines[j]);
    i = j + 1;
  }
  return text;
}

std::string line_name(int file_number, int line) {
  const ScriptBlock* block = find_script(file_number);
  // Compared with the block's own marker, not by sign. A file number that no block has falls
  // through to the plain number.
  if (block != nullptr && line == block->end_marker) return "end";
  return "line " + std::to_string(line);
}

const char* source_of(const ScriptBlock& block, int number) {
  const ScriptText& text = *block.text;
  // Lines count from 1 and the array from 0, so 0, a negative marker and numbers past the end must
  // be turned away before the subtraction below.
  if (number < 1 || number > text.count) return nullptr;
  return text.lines[number - 1].text;
}

int last_line(const ScriptBlock& block) { return block.text->count; }

}  // namespace debug
