// The debugger's event handling: which step events stop the run, and the
// command loop that runs at a stop, before the run and after it.
#include "cli/debug_session.h"

#include <csignal>
#include <cstdio>

#include "cli/debug_command_words.h"
#include "cli/debug_script_lines.h"
#include "cli/display/value_display.h"
#include "sim/engine/quoted_text.h"

namespace debug {

namespace {

// Written by request_interrupt, read by the step handlers and cleared by stop. The type is one
// that a signal handler may write.
volatile std::sig_atomic_t g_interrupt = 0;

// The chart notification's tag for the step entry, and where the runtime's
// event arguments keep the tag, the line and the time.
constexpr int kEntryTag = 0;
constexpr std::size_t kChartCallTag = 2, kChartCallTime = 7;
constexpr std::size_t kLineHookLine = 2, kLineHookTime = 3;

// 0 stands for an instance the runtime has no record of; the charts themselves are numbered from
// 1.
int file_number_of(uint32_t chart, uint32_t instance) {
  const host::InstanceRecord* record = host::debugger::find_instance(chart, instance);
  return record != nullptr ? record->chart_file_number : 0;
}

// An unknown instance, or a record without a block, counts as being in a major step.
bool in_minor_step(uint32_t chart, uint32_t instance) {
  const host::InstanceRecord* record = host::debugger::find_instance(chart, instance);
  return record != nullptr && record->block != nullptr && !record->block->major_time_step;
}

// Flushing stdout first keeps the message after the output that led to it when both streams go to
// one terminal.
void refuse(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "error: %s\n", message.c_str());
  std::fflush(stderr);
}

// "Old value = [1 2 3]": a watched value on one line.
std::string value_lines(const char* label, const mxArray* value) {
  return std::string(label) + " = " + display::inline_value(value) + "\n";
}

}  // namespace

void request_interrupt() { g_interrupt = 1; }

// A step event is handled only when its arguments reach the time, the highest index its handler
// reads: at least 8 arguments for a chart call and 4 for a line. Chart calls with a tag other than
// the entry's are passed over.
void Debugger::on_event(const host::DebugEvent& event) {
  // Events of the debugger's own reads and writes at a stop are not steps.
  if (quitting_ || in_stop_) return;
  if (event.kind == "debug_line_hook") {
    if (event.args.size() > kLineHookTime) on_line(event);
  } else if (event.kind == "debug_chart_call") {
    if (event.args.size() > kChartCallTime &&
        static_cast<int>(event.args[kChartCallTag]) == kEntryTag)
      on_step_entry(event);
  } else if (event.kind == "error_raised") {
    on_error(event);
  }
}

void Debugger::on_step_entry(const host::DebugEvent& event) {
  const int file = file_number_of(event.chart, event.instance);
  ++steps_[file];
  // Leaving kLine here matters to on_line: the first line after an entry then finds no earlier
  // line of the same call to name as the cause of a change.
  position_ = Position{Position::kEntry,
                       file,
                       event.chart,
                       event.instance,
                       0,
                       event.args[kChartCallTime],
                       "",
                       in_minor_step(event.chart, event.instance)};
  // Each call of the body has variables of its own: a watch starts afresh.
  for (Watch& w : watches_.all())
    if (w.file_number == file) w.last.reset();
  // With no chart recorded, the first entry of any chart stops. Otherwise the instance must match
  // too, so another instance of the same chart runs on. Step mode is not tested here, as it waits
  // for a line.
  const bool next_stops =
      mode_ == Resume::kNext &&
      (next_file_number_ == 0 || (file == next_file_number_ && event.instance == next_instance_));
  // The breakpoint goes first, so an interrupt pending at the same entry gives one stop under the
  // breakpoint's banner; stop clears the flag.
  if (const Breakpoint* b = breakpoints_.hit(Breakpoint::kEntry, file, 0, position_.time)) {
    stop("Breakpoint " + std::to_string(b->number) + ", " + describe(position_));
  } else if (next_stops || g_interrupt != 0) {
    stop((g_interrupt != 0 ? "Interrupted, " : "") + describe(position_));
  }
}

void Debugger::on_line(const host::DebugEvent& event) {
  const int file = file_number_of(event.chart, event.instance);
  // A watch change seen now was made by the line announced before this one. That line is known
  // only if the last position was a line of the same instance; after an entry, an error or another
  // chart's line it is 0 and the banner names no line.
  const bool same_call = position_.kind == Position::kLine && position_.chart == event.chart &&
                         position_.instance == event.instance;
  const int previous_line = same_call ? position_.line : 0;
  position_ = Position{Position::kLine,
                       file,
                       event.chart,
                       event.instance,
                       static_cast<int>(event.args[kLineHookLine]),
                       event.args[kLineHookTime],
                       "",
                       in_minor_step(event.chart, event.instance)};
  // Done at each line, before deciding whether to stop, because it also moves the watches' last
  // values forward. Skipped on a quiet line, it would put that line's change down to a later one.
  const std::vector<WatchChange> changes = watch_changes(file);
  const Breakpoint* b = breakpoints_.hit(Breakpoint::kLine, file, position_.line, position_.time);
  const bool interrupted = g_interrupt != 0;
  // Next mode does not stop at a line by itself: it takes a change, a breakpoint or an interrupt.
  if (changes.empty() && b == nullptr && mode_ != Resume::kStep && !interrupted) return;
  std::string banner;
  for (const WatchChange& c : changes) {
    // The old value is owned by the change, the new one still by the watch it points to. The
    // banner is therefore finished before stop runs commands that can edit the watch list.
    banner += "Watchpoint " + std::to_string(c.watch->number) + ": " + chart_name(file) + " " +
              c.watch->name +
              (previous_line != 0 ? ", changed by line " + std::to_string(previous_line) : "") +
              "\n" + value_lines("Old value", c.old_value.get()) +
              value_lines("New value", c.watch->last.get());
  }
  if (b != nullptr) {
    banner += "Breakpoint " + std::to_string(b->number) + ", " + describe(position_);
  } else {
    // An interrupt is named only when neither a breakpoint nor a watch change already explains the
    // stop.
    banner += (interrupted && changes.empty() ? "Interrupted, " : "") + describe(position_);
  }
  stop(banner);
}

// The block is about to raise: it stands at the last line it announced.
void Debugger::on_error(const host::DebugEvent& event) {
  // Set whether or not a breakpoint matches, since raise_unreported asks if an error event arrived
  // at all.
  raise_seen_ = true;
  // An event that names no chart keeps the chart of the last step event. The line and time stay as
  // they were in both cases.
  if (event.chart != 0) {
    position_.chart = event.chart;
    position_.instance = event.instance;
    position_.file_number = file_number_of(event.chart, event.instance);
    position_.minor_step = in_minor_step(event.chart, event.instance);
  }
  position_.kind = Position::kError;
  position_.error = event.text;
  if (const Breakpoint* b = breakpoints_.hit(Breakpoint::kError, 0, 0, position_.time)) {
    stop("Breakpoint " + std::to_string(b->number) + ", " + describe(position_));
  }
}

// Read with in_stop_ set: the marshallers' own runtime calls are not steps.
std::vector<WatchChange> Debugger::watch_changes(int file_number) {
  std::vector<WatchChange> changes;
  in_stop_ = true;
  for (Watch& w : watches_.all()) {
    if (w.file_number != file_number) continue;
    ArrayPtr now(host::debugger::read_variable(w.name));
    // An unreadable variable keeps its last value, so a change across such a line is reported at
    // the next line where it can be read.
    if (now == nullptr) continue;
    // The first value in a call has nothing to be compared with, since on_step_entry emptied last.
    // On a change the old value moves into the result and last is refilled straight after.
    if (w.last != nullptr && !same_value(w.last.get(), now.get()))
      changes.push_back(WatchChange{&w, std::move(w.last)});
    w.last = std::move(now);
  }
  in_stop_ = false;
  return changes;
}

// What set changed at the stop is not a line's change.
void Debugger::rebase_watches() {
  // At a step entry the watches stay empty, and the first line of the call fills them.
  if (position_.kind != Position::kLine && position_.kind != Position::kError) return;
  for (Watch& w : watches_.all())
    if (w.file_number == position_.file_number) w.last.reset(host::debugger::read_variable(w.name));
}

bool Debugger::raise_unreported() const {
  if (raise_seen_) return false;
  for (const Breakpoint& b : breakpoints_.all())
    if (b.kind == Breakpoint::kError) return true;
  return false;
}

void Debugger::stop(const std::string& banner) {
  // Set before anything is shown or read, so that events raised by the debugger's own reads are
  // ignored. It is cleared only after rebase_watches, which reads variables too.
  in_stop_ = true;
  // Cleared before the commands are read, so one interrupt causes one stop. An interrupt that
  // arrives while the user types stays set and stops the run at its next step event.
  g_interrupt = 0;
  std::printf("%s\n", banner.c_str());
  show_source();
  if (position_.kind == Position::kError) std::printf("(continuing lets the error stop the run)\n");
  show_displays();
  const Resume how = command_loop(Phase::kStopped);
  rebase_watches();
  in_stop_ = false;
  resume(how);
}

void Debugger::resume(Resume how) {
  switch (how) {
    case Resume::kStep:
      mode_ = Resume::kStep;
      break;
    case Resume::kNext:
      mode_ = Resume::kNext;
      // Given before the run there is no position, and 0 accepts the first entry of any chart.
      // Given at a line of chart 2, it waits for the next entry of that same instance of chart 2.
      next_file_number_ = position_.kind == Position::kNone ? 0 : position_.file_number;
      next_instance_ = position_.instance;
      break;
    case Resume::kNone:
    case Resume::kQuit:
      // From here on on_event ignores all events, so the run meets no more stops; the caller
      // learns of it through quitting().
      quitting_ = true;
      break;
    case Resume::kContinue:
      mode_ = Resume::kContinue;
      break;
  }
}

bool Debugger::before_run() {
  const Resume how = command_loop(Phase::kBeforeRun);
  // The refusal to start is told by the result alone; quitting_ is left as it was.
  if (how == Resume::kQuit || how == Resume::kNone) return false;
  resume(how);
  return true;
}

// Resuming commands are refused in this phase, so the loop ends only at quit or at the end of the
// input, and its result adds nothing.
void Debugger::after_run() { command_loop(Phase::kAfterRun); }

Debugger::Resume Debugger::command_loop(Phase phase) {
  std::string line;
  for (;;) {
    std::fflush(stdout);
    if (!input_->read(&line)) {
      if (input_->interactive()) std::printf("quit\n");
      return Resume::kQuit;
    }
    // Only a person's blank line repeats a command. From a script, or with nothing to repeat, it
    // goes to execute, which skips it.
    if (input_->interactive() && line.find_first_not_of(" \t\r") == std::string::npos &&
        !repeatable_.empty())
      line = repeatable_;
    const Resume how = execute(line, phase);
    if (how != Resume::kNone) return how;
  }
}

Debugger::Resume Debugger::execute(const std::string& line, Phase phase) {
  // A comment line is skipped whole, quotes in it or not.
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos || line[first] == '#') return Resume::kNone;
  std::vector<std::string> words;
  std::string why;
  if (!command_words(line, &words, &why)) {
    refuse(why);
    return Resume::kNone;
  }
  if (words.empty()) return Resume::kNone;
  const std::string& command = words[0];
  const std::vector<std::string> rest(words.begin() + 1, words.end());
  auto is = [&command](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (command == n) return true;
    return false;
  };
  // Prints the refusal itself, so a command only has to test the result.
  auto stopped = [phase]() {
    if (phase == Phase::kStopped) return true;
    refuse(phase == Phase::kBeforeRun ? "the run has not started (say run, step or next)"
                                      : "the run has ended");
    return false;
  };
  auto resumes = [&](Resume how) {
    if (phase == Phase::kAfterRun) {
      refuse("the run has ended");
      return Resume::kNone;
    }
    // Continue empties the repeated command, so a blank line at the next stop does not run on by
    // accident.
    repeatable_ = how == Resume::kStep ? "step" : how == Resume::kNext ? "next" : "";
    return how;
  };

  if (is({"help", "h", "?"})) {
    cmd_help();
  } else if (is({"break", "b"})) {
    cmd_break(rest);
  } else if (is({"delete", "d"})) {
    cmd_delete(rest);
  } else if (is({"info", "i"})) {
    cmd_info(rest);
  } else if (is({"coverage"})) {
    cmd_coverage(rest);
  } else if (is({"list", "l"})) {
    cmd_list(rest, phase == Phase::kStopped);
  } else if (is({"watch"})) {
    // Naming a variable needs a stop; without a name the command is passed on in any phase.
    if (rest.empty() || stopped()) cmd_watch(rest);
  } else if (is({"unwatch"})) {
    cmd_unwatch(rest);
  } else if (is({"display"})) {
    if (stopped()) cmd_display(rest);
  } else if (is({"undisplay"})) {
    cmd_undisplay(rest);
  } else if (is({"where", "w", "bt"})) {
    if (stopped()) cmd_where();
  } else if (is({"locals"})) {
    if (stopped()) cmd_locals();
  } else if (is({"print", "p"})) {
    if (stopped()) cmd_print(rest);
  } else if (is({"set"})) {
    if (stopped()) cmd_set(rest);
  } else if (is({"continue", "c", "run", "r"})) {
    return resumes(Resume::kContinue);
  } else if (is({"step", "s"})) {
    return resumes(Resume::kStep);
  } else if (is({"next", "n"})) {
    return resumes(Resume::kNext);
  } else if (is({"quit", "q", "exit"})) {
    return Resume::kQuit;
  } else {
    refuse("unknown command " + sim::quoted(command) + " (say help)");
  }
  return Resume::kNone;
}

}  // namespace debug
