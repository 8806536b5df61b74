// The debugger's commands: breakpoints, where the run stands, the script's
// text, the variables of the current scope read, written, watched and
// displayed through their marshallers, coverage.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cli/debug_coverage_lcov.h"
#include "cli/debug_script_lines.h"
#include "cli/debug_session.h"
#include "cli/display/value_display.h"
#include "cli/display/value_input.h"
#include "cli/tools_common.h"
#include "sim/engine/quoted_text.h"

namespace debug {

namespace {

// Turns the words of debugger commands into output on stdout or a refusal on stderr. The handlers
// work from position_, the current stop, and from the lists of breakpoints, watchpoints and
// displays, which outlast it. A variable is looked up through value_of, which prefers the running
// script's scope and falls back on the block's data items; refusal_for vets a name before it is
// watched or displayed. Listings and coverage come from the script table, keyed by chart file
// number.
constexpr const char* kHelp =
    "Breakpoints\n"
    "  break c2 40            stop before line 40 of chart 2's script runs\n"
    "  break c1 entry         stop when chart 1 starts a step\n"
    "  break c1 end           stop after chart 1's last line, its outputs computed\n"
    "  break error            stop where a block raises an error\n"
    "  break c1 21 if t > 1.5 only while the condition on the time t holds\n"
    "                         (< <= > >= == !=)\n"
    "  delete [N]             delete breakpoint N (every breakpoint without N)\n"
    "  info breakpoints       list the breakpoints and how often each was hit\n"
    "Running\n"
    "  run, continue          run to the next breakpoint\n"
    "  step                   run to the next line of any chart\n"
    "  next                   run to the next step of the current chart\n"
    "  quit                   end the run (every block is terminated) and leave\n"
    "At a stop\n"
    "  where                  time, chart, instance and line\n"
    "  list                   the lines around the stop, the stop's line marked =>\n"
    "  locals                 every variable of the current scope\n"
    "  print NAME             one variable\n"
    "  set NAME VALUE         change a variable: 0.5, [1 2 3], [1 0 0;0 1 0;0 0 1]\n"
    "  watch NAME             stop after a line that changes the variable (of this\n"
    "                         chart's script; element by element, NaN to NaN is no\n"
    "                         change); watch alone lists the watchpoints\n"
    "  display NAME           show the variable at every stop in this chart;\n"
    "                         display alone shows them all now\n"
    "Any time\n"
    "  list c1                chart 1's whole script; list c2 20,30 lines 20 to 30\n"
    "  unwatch [N|NAME]       delete a watchpoint (every one without an argument)\n"
    "  undisplay [N|NAME]     stop showing a variable (every one without an argument)\n"
    "  coverage               which lines of each script ran, and how often\n"
    "  coverage --lcov FILE   the same as an lcov tracefile, with the scripts c1.m,\n"
    "                         c2.m, c3.m beside it: genhtml FILE -o DIR renders it\n"
    "A word with blanks in it is written in quotes: \"my runs/c.info\" or 'a b'.\n"
    "A stop at a line comes before the line runs and shows it: what set changes\n"
    "there is what the line computes with. A watchpoint stops at the line after\n"
    "the one that changed its variable, and starts afresh with each step (+0 to\n"
    "-0 is a change, as they print differently; what set changes is none).\n"
    "With rk4 every block also runs three times between samples, in minor time\n"
    "steps (t + h/2 twice, then t + h); a stop there says \"(minor time step)\"\n"
    "after its time.\n";

// Flushing stdout first keeps the error after the output that preceded it when both streams go to
// the same place. It prints and nothing more, so the caller has to return or go on to its next
// word itself.
void refuse(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "error: %s\n", message.c_str());
  std::fflush(stderr);
}

// The chart instance a block's marshallers are given: the block's user data
// begins with it.
ChartInstance* chart_instance_of(const host::InstanceRecord& record) {
  // A record without a block, or a block without user data, gives null, and read_data hands that
  // null on to the marshaller.
  if (record.block == nullptr) return nullptr;
  const auto* view = static_cast<const SfrtUserDataView*>(ssGetUserData(record.block));
  return view != nullptr ? view->instance : nullptr;
}

// The result points into the record itself, so it must not be kept longer than the record. A null
// record finds nothing, which lets callers pass on what find_instance gave without checking it.
const host::DataRecord* find_data(const host::InstanceRecord* record, const std::string& name) {
  if (record == nullptr) return nullptr;
  for (const auto& [number, data] : record->data)
    if (data.name == name) return &data;
  return nullptr;
}

// A data item's value through its read marshaller (null when it has none).
ArrayPtr read_data(const host::InstanceRecord& record, const host::DataRecord& data) {
  // Both the marshaller and the storage are needed; without either the item counts as having no
  // value, and cmd_locals passes over it.
  if (data.read == nullptr || data.value == nullptr) return nullptr;
  return ArrayPtr(data.read(chart_instance_of(record), static_cast<const double*>(data.value)));
}

// The scope number of a data item that is a block input. cmd_locals labels such items, cmd_set
// refuses to write them, and refusal_for refuses to watch them.
constexpr int kInputScope = 1;

// The time of a stop, and whether it lies in a minor time step: RK4 passes
// through the loop at t + h/2 twice, so the same time is seen twice.
std::string time_of(const Position& p) {
  return "t = " + display::format_double(p.time) + (p.minor_step ? " (minor time step)" : "");
}

}  // namespace

// A file number without a script still gets a name, "chart file 7" for 7, so messages can be built
// without a null check.
std::string Debugger::chart_name(int file_number) const {
  const ScriptBlock* block = find_script(file_number);
  return block != nullptr ? block->name : "chart file " + std::to_string(file_number);
}

// Empty when the instance is not found.
std::string Debugger::block_path(const Position& p) const {
  const host::InstanceRecord* record = host::debugger::find_instance(p.chart, p.instance);
  return record != nullptr ? record->path : "";
}

std::string Debugger::describe(const Position& p) const {
  const std::string at = ", " + time_of(p);
  switch (p.kind) {
    case Position::kNone:
      return "before the run";
    case Position::kEntry:
      return chart_name(p.file_number) + " entry" + at;
    case Position::kLine:
      return chart_name(p.file_number) + " " + line_name(p.file_number, p.line) + at;
    case Position::kError:
      return "error in " + chart_name(p.file_number) +
             (p.line != 0 ? " at " + line_name(p.file_number, p.line) : "") + at + ": " + p.error;
  }
  return "";
}

const char* command_help() { return kHelp; }

// fputs adds no newline; the help text ends with its own.
void Debugger::cmd_help() const { std::fputs(kHelp, stdout); }

void Debugger::cmd_break(const std::vector<std::string>& words) {
  Breakpoint b;
  std::string why;
  if (!parse_breakpoint(words, &b, &why)) {
    refuse(why);
    return;
  }
  // add takes a copy and numbers that, so the message must use the returned reference: b itself
  // still has number 0. The reference points into the list and is used up before anything can
  // change it.
  const Breakpoint& added = breakpoints_.add(b);
  std::printf("Breakpoint %d at %s\n", added.number, added.text().c_str());
}

void Debugger::cmd_delete(const std::vector<std::string>& words) {
  // This empties the list but not its number counter, so a number already given out is not used
  // again for a later breakpoint.
  if (words.empty()) {
    breakpoints_.clear();
    std::printf("Deleted every breakpoint\n");
    return;
  }
  // Words are handled one by one: a bad one is refused and the rest are still tried, so "delete 1
  // x 3" can remove 1 and 3.
  for (const std::string& w : words) {
    double number = 0;
    // The range is tested before the cast because converting a double outside int's range is
    // undefined. The last test then rejects fractions: 2.5 becomes 2, which differs from 2.5. A
    // NaN already fails the first comparison.
    const bool whole = display::parse_number(w, &number) && number >= 1 && number <= 1e9 &&
                       number == static_cast<double>(static_cast<int>(number));
    if (!whole || !breakpoints_.remove(static_cast<int>(number))) {
      refuse("no breakpoint " + sim::shortened(w));
      continue;
    }
    std::printf("Deleted breakpoint %s\n", w.c_str());
  }
}

void Debugger::cmd_info(const std::vector<std::string>& words) const {
  if (words.size() != 1 || (words[0] != "breakpoints" && words[0] != "break" && words[0] != "b")) {
    refuse("say info breakpoints");
    return;
  }
  if (breakpoints_.empty()) {
    std::printf("No breakpoints\n");
    return;
  }
  std::printf("Num  Breakpoint                      Hits\n");
  // A breakpoint text longer than 31 characters is printed whole and pushes its hit count to the
  // right.
  for (const Breakpoint& b : breakpoints_.all())
    std::printf("%-4d %-31s %ld\n", b.number, b.text().c_str(), b.hits);
}

void Debugger::cmd_where() const {
  const Position& p = position_;
  std::string text = time_of(p) + ", " + chart_name(p.file_number) + " instance " +
                     std::to_string(p.instance) + " (" + block_path(p) + "), ";
  switch (p.kind) {
    case Position::kEntry:
      text += "step entry";
      break;
    case Position::kLine:
      text += line_name(p.file_number, p.line);
      break;
    case Position::kError:
      text += (p.line != 0 ? line_name(p.file_number, p.line) : "before its first line") +
              ", raising: " + p.error;
      break;
    case Position::kNone:
      break;
  }
  std::printf("%s\n", text.c_str());
}

// Lists from one of two sources. At a step entry these are the block's data items, inputs
// included; at other stops it is the scope of the running script. Values that cannot be read are
// passed over without a message.
void Debugger::cmd_locals() const {
  if (position_.kind == Position::kEntry) {
    // The script has not run yet: the block's data items are what there is.
    const host::InstanceRecord* record =
        host::debugger::find_instance(position_.chart, position_.instance);
    if (record == nullptr) return;
    for (const auto& [number, data] : record->data) {
      ArrayPtr value = read_data(*record, data);
      if (value == nullptr) continue;
      std::printf("%s = %s%s\n", data.name.c_str(), display::inline_value(value.get()).c_str(),
                  data.scope == kInputScope ? "  (input)" : "");
    }
    return;
  }
  for (const host::ScopeVariable& v : host::debugger::scope()) {
    // The ArrayPtr owns the array that read_variable returns and frees it at the end of each pass.
    ArrayPtr value(host::debugger::read_variable(v.name));
    if (value == nullptr) continue;
    std::printf("%s = %s%s\n", v.name.c_str(), display::inline_value(value.get()).c_str(),
                v.write == nullptr ? "  (read-only)" : "");
  }
}

// Looks in the script's scope first and in the block's data items second, so at a line a script
// variable hides a data item of the same name. At a step entry the scope is not asked, as the
// script is not running yet. Null means that neither source has the name; otherwise the caller
// owns the array.
ArrayPtr Debugger::value_of(const std::string& name) const {
  ArrayPtr value;
  if (position_.kind != Position::kEntry) value.reset(host::debugger::read_variable(name));
  if (value == nullptr) {
    const host::InstanceRecord* record =
        host::debugger::find_instance(position_.chart, position_.instance);
    if (const host::DataRecord* data = find_data(record, name)) value = read_data(*record, *data);
  }
  return value;
}

void Debugger::cmd_print(const std::vector<std::string>& words) const {
  if (words.size() != 1) {
    refuse("say print NAME");
    return;
  }
  const std::string& name = words[0];
  ArrayPtr value = value_of(name);
  if (value == nullptr) {
    refuse("there is no variable " + sim::quoted(name) + " in the current scope");
    return;
  }
  // A small value goes on one line as "name = value"; one that does not fit is laid out over
  // several lines by display_value.
  if (display::fits_inline(value.get())) {
    std::printf("%s = %s\n", name.c_str(), display::inline_value(value.get()).c_str());
  } else {
    std::fputs(display::display_value(name, value.get()).c_str(), stdout);
  }
}

void Debugger::cmd_set(const std::vector<std::string>& words) {
  if (words.size() < 2) {
    refuse("say set NAME VALUE, VALUE a number or a matrix such as [1 2 3] or [1 0;0 1]");
    return;
  }
  const std::string& name = words[0];
  // Inputs are turned down before the step entry test, so setting an input at an entry gives the
  // reason that holds at every stop, rather than advice to step to a line where it would be
  // refused again.
  const host::InstanceRecord* record =
      host::debugger::find_instance(position_.chart, position_.instance);
  const host::DataRecord* data = find_data(record, name);
  if (data != nullptr && data->scope == kInputScope) {
    refuse("'" + name + "' is an input of " + chart_name(position_.file_number) +
           ": the debugger cannot change it");
    return;
  }
  if (position_.kind == Position::kEntry) {
    refuse("the script's variables exist while it runs: step to a line first");
    return;
  }
  std::string text, why;
  // An unquoted matrix arrives split at its blanks: [1 2 3] is the words "[1", "2" and "3]".
  // Joining them with single blanks restores the text for parse_matrix.
  for (std::size_t i = 1; i < words.size(); ++i) text += (i > 1 ? " " : "") + words[i];
  display::Matrix matrix;
  if (!display::parse_matrix(text, &matrix, &why)) {
    refuse(why);
    return;
  }
  // Nothing owns this array until write_variable takes it, so there must be no early return in
  // between.
  mxArray* value = mxCreateDoubleMatrix_730(matrix.rows, matrix.columns, mxREAL);
  double* elements = mxGetPr(value);
  // An mxArray stores its elements column by column and the copy keeps the index, so it relies on
  // matrix.elements having that order too: 1 3 2 4 for [1 2;3 4].
  for (std::size_t k = 0; k < matrix.elements.size(); ++k) elements[k] = matrix.elements[k];
  std::string error;
  // The write takes the value over, whether it succeeds or not.
  if (!host::debugger::write_variable(name, value, &error)) {
    refuse("cannot set " + name + ": " + error);
    return;
  }
  // The value is read back, so the line shows what the variable now holds and not what was typed.
  ArrayPtr now(host::debugger::read_variable(name));
  if (now != nullptr)
    std::printf("%s = %s\n", name.c_str(), display::inline_value(now.get()).c_str());
}

// With --lcov the counts go to files and nothing is listed; without arguments every script gets a
// summary line, its lines with their counts, and its end count.
void Debugger::cmd_coverage(const std::vector<std::string>& words) const {
  if (!words.empty()) {
    if (words.size() != 2 || words[0] != "--lcov") {
      refuse("say coverage, or coverage --lcov FILE");
      return;
    }
    std::string error;
    if (!write_lcov(words[1], host::debugger::line_counts(), &error)) {
      refuse(error);
      return;
    }
    std::printf("Wrote %s and the scripts beside it\n", words[1].c_str());
    return;
  }
  const auto& counts = host::debugger::line_counts();
  for (const ScriptBlock& block : script_blocks()) {
    const auto found = counts.find(block.file_number);
    // A chart that has not started a step has no entry here and is reported with 0 steps.
    const auto steps = steps_.find(block.file_number);
    const long step_count = steps != steps_.end() ? steps->second : 0;
    std::map<int, long> lines;
    for (int line : block.lines) lines[line] = 0;
    long ends = 0;  // the calls that reached the script's end
    if (found != counts.end())
      for (const auto& [line, count] : found->second)
        (line == block.end_marker ? ends : lines[line]) = count;
    std::size_t ran = 0;
    for (const auto& [line, count] : lines) ran += count > 0 ? 1 : 0;
    std::printf("%s (%s): %zu of %zu lines ran, %s\n", block.name, block.title, ran,
                block.lines.size(), tools::count_of(step_count, "step").c_str());
    // In the order the script runs its lines, then any the table does not
    // know, then how often the script reached its end.
    for (int line : block.lines) std::printf("  line %d: %ld\n", line, lines[line]);
    for (const auto& [line, count] : lines)
      if (!has_line(block, line)) std::printf("  line %d: %ld\n", line, count);
    std::printf("  end: %ld\n", ends);
  }
}

namespace {

// A line number as the user types it: digits only.
bool parse_line_number(const std::string& word, int* number) {
  // Six digits at most keep atoi well within int's range. Signs and blanks are refused here; 0
  // passes, and cmd_list's range check turns it down.
  if (word.empty() || word.size() > 6 || word.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *number = std::atoi(word.c_str());
  return true;
}

// "   30  text" or "=> 31  text", the numbers right-aligned to the script's last.
void print_line(const ScriptBlock& block, int number, bool marked) {
  const int width = static_cast<int>(std::to_string(last_line(block)).size());
  std::printf("%s%*d  %s\n", marked ? "=> " : "   ", width, number, source_of(block, number));
}

// unwatch and undisplay: the items named or numbered by the words, or all.
template <typename T>
void delete_items(Numbered<T>* items, const std::vector<std::string>& words, const char* noun) {
  // Shared by two separately numbered lists, so noun tells the user which one was meant. remove
  // gives the number of items it deleted, and 0 becomes a refusal that does not end the loop.
  if (words.empty()) {
    items->clear();
    std::printf("Deleted every %s\n", noun);
    return;
  }
  for (const std::string& w : words) {
    if (items->remove(w) == 0) {
      refuse(std::string("no ") + noun + " " + w);
      continue;
    }
    std::printf("Deleted %s %s\n", noun, w.c_str());
  }
}

}  // namespace

// Prints the stop's own line of text. Stops before the run and at a step entry have no line, and a
// chart without a script has no text; these print nothing.
void Debugger::show_source() const {
  const Position& p = position_;
  if (p.kind != Position::kLine && p.kind != Position::kError) return;
  const ScriptBlock* block = find_script(p.file_number);
  if (block == nullptr) return;
  const char* text = source_of(*block, p.line);
  if (text == nullptr) return;  // the end of the script: no line of its own
  const int width = static_cast<int>(std::to_string(last_line(*block)).size());
  std::printf("  %*d  %s\n", width, p.line, text);
}

// Takes an optional chart and then an optional range, with next counting the words used so far.
// Without a chart, the stop's chart is meant. A chart alone lists its whole script, and no words
// at all list the surroundings of the stop.
void Debugger::cmd_list(const std::vector<std::string>& words, bool at_stop) const {
  static const char kSay[] = "say list (at a stop), list c1, or list c2 20,30";
  std::size_t next = 0;
  const ScriptBlock* block = nullptr;
  if (!words.empty() && find_script(words[0]) != nullptr) {
    block = find_script(words[next++]);
  } else if (at_stop) {
    // At a stop, a first word that names no chart is not an error yet: it is left unused and read
    // below as a range, so "list 20,30" works on the current chart.
    block = find_script(position_.file_number);
  }
  if (block == nullptr) {
    refuse(words.empty() ? std::string("the run is not at a line: ") + kSay
                         : "'" + words[0] + "' is not a chart (c1, c2 or c3); " + kSay);
    return;
  }
  const int last = last_line(*block);
  // The arrow belongs only in the stop's own chart, and only if the stop has a line. When stopped
  // in c2, "list c1" marks nothing.
  const bool here = at_stop && block->file_number == position_.file_number &&
                    (position_.kind == Position::kLine || position_.kind == Position::kError);
  int first = 1, end = last;
  if (next < words.size()) {
    const std::string& range = words[next++];
    const std::size_t comma = range.find(',');
    const std::string from = range.substr(0, comma);
    const std::string to = comma == std::string::npos ? from : range.substr(comma + 1);
    // A word left over after the range is refused as well. The numbers are parsed straight into
    // first and end, whose defaults cover the whole script.
    if (next != words.size() || !parse_line_number(from, &first) || !parse_line_number(to, &end)) {
      refuse("'" + range + "' is not a range of lines such as 20,30; " + kSay);
      return;
    }
    // A typed range is refused when it leaves the script or runs backwards, such as 30,20; it is
    // not clamped as the window around a stop is.
    if (first < 1 || end > last || first > end) {
      refuse(std::string(block->name) + " has lines 1 to " + std::to_string(last) + "; " + kSay);
      return;
    }
  } else if (words.empty()) {
    // Around the stop: five lines either side of it (of the script's end for
    // the end line, of the first statement at a step entry).
    int centre = here ? (position_.line == block->end_marker ? -position_.line : position_.line)
                      : block->lines.front();
    // The window is cut at the script's ends: in a script of 40 lines, centre 3 gives 1 to 8 and
    // centre 38 gives 33 to 40.
    first = centre - 5 < 1 ? 1 : centre - 5;
    end = centre + 5 > last ? last : centre + 5;
  }
  for (int line = first; line <= end; ++line)
    print_line(*block, line, here && line == position_.line);
}

// Gives the reason why a name cannot be watched or displayed, empty when it can. Watching is the
// stricter case: it needs a variable in the running script's scope, while a display accepts
// whatever value_of finds, inputs and step entries included.
std::string Debugger::refusal_for(const std::string& name, bool watching) const {
  if (watching && position_.kind == Position::kEntry)
    return "the script's variables exist while it runs: step to a line first";
  const host::InstanceRecord* record =
      host::debugger::find_instance(position_.chart, position_.instance);
  const host::DataRecord* data = find_data(record, name);
  if (watching && data != nullptr && data->scope == kInputScope)
    return "'" + name + "' is an input of " + chart_name(position_.file_number) +
           ": no line of the script changes it";
  // The temporary ArrayPtr frees the array that was read just to see whether the variable exists.
  const bool known = watching ? ArrayPtr(host::debugger::read_variable(name)) != nullptr
                              : value_of(name) != nullptr;
  return known ? "" : "there is no variable '" + name + "' in the current scope";
}

// A watchpoint belongs to a chart and a name together, so the same name can be watched in two
// charts but not twice in one.
void Debugger::cmd_watch(const std::vector<std::string>& words) {
  if (words.empty()) {
    if (watches_.all().empty()) std::printf("No watchpoints\n");
    for (const Watch& w : watches_.all())
      std::printf("Watchpoint %d: %s %s\n", w.number, chart_name(w.file_number).c_str(),
                  w.name.c_str());
    return;
  }
  if (words.size() != 1) {
    refuse("say watch NAME");
    return;
  }
  const std::string& name = words[0];
  const std::string why = refusal_for(name, true);
  if (!why.empty()) {
    refuse(why);
    return;
  }
  const std::string chart = chart_name(position_.file_number);
  if (const Watch* w = watches_.find(position_.file_number, name)) {
    refuse(chart + " " + name + " is watched already (watchpoint " + std::to_string(w->number) +
           ")");
    return;
  }
  Watch& added = watches_.add(position_.file_number, name);
  // The present value is stored as the one to compare with, so what the variable already holds
  // does not count as a change. refusal_for has just read the same variable, so it is known to be
  // there.
  added.last.reset(host::debugger::read_variable(name));
  std::printf("Watchpoint %d: %s %s\n", added.number, chart.c_str(), name.c_str());
}

// Watchpoints and displays are numbered apart: "unwatch 1" leaves display 1 in place.
void Debugger::cmd_unwatch(const std::vector<std::string>& words) {
  delete_items(&watches_, words, "watchpoint");
}

// A name with no value at this stop is skipped silently, since a display stays in the list across
// stops where its variable may not exist.
void Debugger::show_display(const Display& d) const {
  ArrayPtr value = value_of(d.name);
  if (value == nullptr) return;  // not in the scope of this stop
  std::printf("%d: %s = %s\n", d.number, d.name.c_str(),
              display::inline_value(value.get()).c_str());
}

// Displays of other charts are left out, even where a variable of the same name is in scope here.
void Debugger::show_displays() const {
  for (const Display& d : displays_.all())
    if (d.file_number == position_.file_number) show_display(d);
}

void Debugger::cmd_display(const std::vector<std::string>& words) {
  if (words.empty()) {
    show_displays();
    return;
  }
  if (words.size() != 1) {
    refuse("say display NAME");
    return;
  }
  const std::string& name = words[0];
  const std::string why = refusal_for(name, false);
  if (!why.empty()) {
    refuse(why);
    return;
  }
  // Asking again for a variable already on display shows it under its old number and adds nothing,
  // so it does not appear twice at each stop.
  const Display* shown = displays_.find(position_.file_number, name);
  show_display(shown != nullptr ? *shown : displays_.add(position_.file_number, name));
}

void Debugger::cmd_undisplay(const std::vector<std::string>& words) {
  delete_items(&displays_, words, "display");
}

}  // namespace debug
