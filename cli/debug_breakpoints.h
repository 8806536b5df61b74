// The debugger's breakpoints: on a script line, on a chart's step entry, or on
// any error a block raises; each optionally only while a condition on the
// simulation time t holds.
#pragma once

#include <string>
#include <vector>

namespace debug {

struct TimeCondition {
  enum Comparison { kNone, kLess, kLessEqual, kGreater, kGreaterEqual, kEqual, kNotEqual };
  Comparison op = kNone;
  double value = 0;
  bool holds(double t) const;
  std::string text() const;  // "t > 1.5", "" without a condition
};

struct Breakpoint {
  enum Kind { kLine, kEntry, kError };
  Kind kind = kLine;
  int number = 0;
  int file_number = 0;  // kLine, kEntry
  int line = 0;         // kLine: a statement line, or the script's end marker
  TimeCondition condition;
  long hits = 0;
  std::string place() const;  // "c2 line 40", "c1 entry", "errors"
  std::string text() const;   // place and condition
};

// Reads the words after "break": "c2 40", "c2:40", "c1 entry", "c1 end" (after
// the script's last line), "error", each optionally followed by
// "if t OP VALUE" (OP one of < <= > >= == !=). A line must be one of the
// script's statement lines; a condition that no time satisfies (t > Inf,
// anything with NaN) is refused.
bool parse_breakpoint(const std::vector<std::string>& words, Breakpoint* breakpoint,
                      std::string* why);

class Breakpoints {
 public:
  const Breakpoint& add(Breakpoint breakpoint);  // gives it the next number
  bool remove(int number);
  void clear() { list_.clear(); }
  const std::vector<Breakpoint>& all() const { return list_; }
  bool empty() const { return list_.empty(); }
  // Every breakpoint of the kind at the place whose condition holds at t
  // counts a hit; gives the first of them, null when none.
  const Breakpoint* hit(Breakpoint::Kind kind, int file_number, int line, double t);

 private:
  std::vector<Breakpoint> list_;
  int next_number_ = 1;
};

}  // namespace debug
