// Line coverage as the debugger's callers read it: one count, or every line
// reached, per chart file number.
#include "host/runtime/debugger_state.h"

namespace host::debugger_internal {

void LineCounter::count_sparse(int line) { ++sparse[line]; }

long LineCounter::of(int line) const {
  if (line >= -kDenseLimit && line <= kDenseLimit) {
    return dense[static_cast<std::size_t>(line + kDenseLimit)];
  }
  auto it = sparse.find(line);
  return it == sparse.end() ? 0 : it->second;
}

long line_count(int file_number, int line) {
  const auto file = state().line_counters.find(file_number);
  return file == state().line_counters.end() ? 0 : file->second.of(line);
}

}  // namespace host::debugger_internal

namespace host::debugger {

// Only lines reached at least once appear, as a file appears only once one of
// its lines was reached.
const std::map<int, std::map<int, long>>& line_counts() {
  using debugger_internal::LineCounter;
  debugger_internal::State& s = debugger_internal::state();
  s.line_count_view.clear();
  for (const auto& [file_number, counter] : s.line_counters) {
    std::map<int, long>& lines = s.line_count_view[file_number];
    for (int line = -LineCounter::kDenseLimit; line <= LineCounter::kDenseLimit; ++line) {
      const long n = counter.dense[static_cast<std::size_t>(line + LineCounter::kDenseLimit)];
      if (n != 0) lines[line] = n;
    }
    for (const auto& [line, n] : counter.sparse) lines[line] = n;
  }
  return s.line_count_view;
}

}  // namespace host::debugger
