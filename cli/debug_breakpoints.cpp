// Parsing, listing and matching the debugger's breakpoints.
#include "cli/debug_breakpoints.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cli/debug_script_lines.h"
#include "cli/display/value_display.h"
#include "cli/display/value_input.h"
#include "sim/engine/quoted_text.h"

namespace debug {

namespace {

// Turns the words of a break command into a breakpoint, writes breakpoints back as text, and
// decides which of them a runtime event hits. Parsing fixes the place first and then an optional
// condition on the time t, refusing conditions that are always or never true because of NaN and
// those no finite time can meet. The list numbers each breakpoint as it is added and counts its
// hits as events are matched. One operator table serves both reading and writing, so a condition
// is shown with the operators it can be typed with.
struct ComparisonName {
  TimeCondition::Comparison op;
  const char* text;
};
// Two-character operators first, so that "<=" is not read as "<" and "=1".
constexpr ComparisonName kComparisons[] = {
    {TimeCondition::kLessEqual, "<="}, {TimeCondition::kGreaterEqual, ">="},
    {TimeCondition::kEqual, "=="},     {TimeCondition::kNotEqual, "!="},
    {TimeCondition::kLess, "<"},       {TimeCondition::kGreater, ">"},
};

constexpr const char* kConditionHelp =
    "a condition reads 'if t OP VALUE' with OP one of < <= > >= == !=";

// Whether the condition holds at any time a run can have: t is finite, so
// it is enough to try both ends of the doubles, zero and the value itself.
bool can_hold(const TimeCondition& c) {
  // For example, "t > inf" fails at all the times tried and is refused, while "t < inf" already
  // holds at the lowest double. An infinite value is itself skipped as a time, so "t == inf" is
  // refused too.
  constexpr double kLargest = std::numeric_limits<double>::max();
  for (const double t : {-kLargest, 0.0, kLargest, c.value})
    if (std::isfinite(t) && c.holds(t)) return true;
  return false;
}

bool parse_condition(const std::vector<std::string>& words, std::size_t first, TimeCondition* c,
                     std::string* why) {
  std::string text;
  // The words are joined without spaces, so "t <= 0.5", "t<=0.5" and "t<= 0.5" all become
  // "t<=0.5".
  for (std::size_t i = first; i < words.size(); ++i) text += words[i];
  if (text.size() < 2 || text[0] != 't') {
    *why = kConditionHelp;
    return false;
  }
  for (const ComparisonName& k : kComparisons) {
    const std::size_t n = std::char_traits<char>::length(k.text);
    // The operator must come straight after the t, so "time<1" matches none and ends in the help
    // text.
    if (text.compare(1, n, k.text) != 0) continue;
    if (!display::parse_number(text.substr(1 + n), &c->value)) {
      *why = display::not_a_number_message(text.substr(1 + n)) + "; " + kConditionHelp;
      return false;
    }
    // Set before the checks below, because the messages they build call text(), which looks the
    // operator up.
    c->op = k.op;
    // NaN is unequal to every time: with != it always holds, with any other
    // comparison never; neither is a condition a user means.
    if (std::isnan(c->value)) {
      *why = "NaN compares unequal to every time: '" + c->text() + "' would " +
             (c->op == TimeCondition::kNotEqual ? "always" : "never") + " hold";
      return false;
    }
    // Comes after the NaN test, since "t != NaN" holds at every time and would pass here.
    if (!can_hold(*c)) {
      // Built up in steps: GCC 12's -Wrestrict misreads a chain of + that
      // starts with a one-character literal.
      std::string text = "'";
      text += c->text();
      text += "' can never hold: t is a finite time";
      *why = text;
      return false;
    }
    return true;
  }
  *why = kConditionHelp;
  return false;
}

// A line number as the user types it: digits only.
bool parse_line_number(const std::string& text, int* line) {
  // At most six digits keeps the value at 999999 or less, so stoi cannot overflow. Signs and
  // spaces are refused, and leading zeros are accepted.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *line = std::stoi(text);
  return true;
}

}  // namespace

bool TimeCondition::holds(double t) const {
  switch (op) {
    case kNone:
      // Without a condition the answer is yes at every time, so hit() needs no separate case for
      // it.
      return true;
    case kLess:
      return t < value;
    case kLessEqual:
      return t <= value;
    case kGreater:
      return t > value;
    case kGreaterEqual:
      return t >= value;
    case kEqual:
      return t == value;
    case kNotEqual:
      return t != value;
  }
  return true;
}

// kNone is not in the table and gives an empty string, which Breakpoint::text() takes to mean that
// there is no condition.
std::string TimeCondition::text() const {
  for (const ComparisonName& k : kComparisons)
    if (k.op == op) return std::string("t ") + k.text + " " + display::format_double(value);
  return "";
}

std::string Breakpoint::place() const {
  if (kind == kError) return "errors";
  const ScriptBlock* block = find_script(file_number);
  // A file number that belongs to no known script still gets a readable name, such as "chart file
  // 7".
  const std::string name =
      block != nullptr ? block->name : "chart file " + std::to_string(file_number);
  return kind == kEntry ? name + " entry" : name + " " + line_name(file_number, line);
}

std::string Breakpoint::text() const {
  const std::string condition = this->condition.text();
  return condition.empty() ? place() : place() + " if " + condition;
}

// Returns false with the reason in *why. By then *b may be reset or partly filled, so it is to be
// used only after true.
bool parse_breakpoint(const std::vector<std::string>& given, Breakpoint* b, std::string* why) {
  // "c2:40" is "c2 40".
  std::vector<std::string> words;
  for (const std::string& w : given) {
    const std::size_t colon = w.find(':');
    // Only the first word is split, so a colon in a later word stays there and is judged with that
    // word.
    if (colon != std::string::npos && words.empty()) {
      words.push_back(w.substr(0, colon));
      words.push_back(w.substr(colon + 1));
    } else {
      words.push_back(w);
    }
  }
  constexpr const char* kHelp =
      "say 'break c2 40', 'break c1 entry', 'break c1 end' or 'break error'";
  if (words.empty()) {
    *why = std::string("where? ") + kHelp;
    return false;
  }
  // Index of the first word after the place: 1 for "error", 2 for a chart with its line, "entry"
  // or "end". What is left there must start with "if".
  std::size_t next = 1;
  *b = Breakpoint{};
  if (words[0] == "error") {
    b->kind = Breakpoint::kError;
  } else {
    const ScriptBlock* block = find_script(words[0]);
    if (block == nullptr) {
      *why = sim::quoted(words[0]) + " is not a chart (c1, c2 or c3); " + kHelp;
      return false;
    }
    if (words.size() < 2) {
      *why = "a line of " + words[0] + " (" + line_ranges(*block) + "), 'entry' or 'end'";
      return false;
    }
    b->file_number = block->file_number;
    next = 2;
    if (words[1] == "entry") {
      b->kind = Breakpoint::kEntry;
    } else if (words[1] == "end") {
      // The end is an ordinary line breakpoint on the marker's number, so hit() matches it like
      // any other line.
      b->line = block->end_marker;  // after the last line, before the outputs leave
    } else if (!parse_line_number(words[1], &b->line) || !has_line(*block, b->line)) {
      *why = std::string(block->name) + " has no line " + sim::shortened(words[1]) +
             " (its lines: " + line_ranges(*block) + "; 'end' stops after the last)";
      return false;
    }
  }
  if (next < words.size()) {
    if (words[next] != "if") {
      *why = "unexpected " + sim::quoted(words[next]) + "; " + kConditionHelp;
      return false;
    }
    if (!parse_condition(words, next + 1, &b->condition, why)) return false;
  }
  return true;
}

const Breakpoint& Breakpoints::add(Breakpoint breakpoint) {
  // Numbers only go up and removal does not give them back: after 1 and 2 are added and 2 is
  // removed, the next is 3.
  breakpoint.number = next_number_++;
  breakpoint.hits = 0;
  list_.push_back(breakpoint);
  return list_.back();
}

bool Breakpoints::remove(int number) {
  const auto it = std::find_if(list_.begin(), list_.end(),
                               [number](const Breakpoint& b) { return b.number == number; });
  if (it == list_.end()) return false;
  list_.erase(it);
  return true;
}

const Breakpoint* Breakpoints::hit(Breakpoint::Kind kind, int file_number, int line, double t) {
  const Breakpoint* first = nullptr;
  for (Breakpoint& b : list_) {
    if (b.kind != kind) continue;
    // Error breakpoints belong to no chart, so the file is ignored for them; the line matters only
    // for line breakpoints.
    if (kind != Breakpoint::kError && b.file_number != file_number) continue;
    if (kind == Breakpoint::kLine && b.line != line) continue;
    // A place reached while the condition is false does not count as a hit.
    if (!b.condition.holds(t)) continue;
    ++b.hits;
    if (first == nullptr) first = &b;
  }
  return first;
}

}  // namespace debug
