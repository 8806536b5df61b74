// The line debugger of the three script blocks: an observer of the runtime's
// debugger events that stops at breakpoints and steps, and at each stop runs
// the user's commands inside the event, while the block waits in its hook.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cli/debug_breakpoints.h"
#include "cli/debug_input.h"
#include "cli/debug_watches.h"
#include "host/runtime/host_session.h"

namespace debug {

// Where the run is, as the runtime's last step event told.
struct Position {
  enum Kind { kNone, kEntry, kLine, kError };
  Kind kind = kNone;
  int file_number = 0;               // 1, 2, 3: c1, c2, c3
  uint32_t chart = 0, instance = 0;  // the debugger's numbers of the chart instance
  int line = 0;                      // the last line announced in this step (0: none yet)
  double time = 0;
  std::string error;        // kError: the text being raised
  bool minor_step = false;  // the block runs in one of RK4's minor time steps
};

// Safe to call from a signal handler: the run stops at its next step event.
void request_interrupt();

// What the commands are and do, as the help command shows it.
const char* command_help();

class Debugger : public host::DebugObserver {
 public:
  explicit Debugger(CommandInput* input) : input_(input) {}

  void on_event(const host::DebugEvent& event) override;

  // Commands before the run, until one starts it; false when the user quits.
  bool before_run();
  // Commands after the run, until quit or the end of the input.
  void after_run();
  // The user asked to quit at a stop: the run is to end after the current pass.
  bool quitting() const { return quitting_; }
  const Position& position() const { return position_; }
  // An error breakpoint is set, yet the runtime never reported a raise.
  bool raise_unreported() const;

 private:
  enum class Phase { kBeforeRun, kStopped, kAfterRun };
  enum class Resume { kNone, kContinue, kStep, kNext, kQuit };

  void on_step_entry(const host::DebugEvent& event);
  void on_line(const host::DebugEvent& event);
  void on_error(const host::DebugEvent& event);
  void stop(const std::string& banner);
  // Watches of the chart at a line: the changes since the last line seen.
  std::vector<WatchChange> watch_changes(int file_number);
  void rebase_watches();  // takes the values at the stop as the watches' last ones
  void resume(Resume how);
  Resume command_loop(Phase phase);
  Resume execute(const std::string& line, Phase phase);

  // Commands (debug_commands.cpp).
  void cmd_help() const;
  void cmd_break(const std::vector<std::string>& words);
  void cmd_delete(const std::vector<std::string>& words);
  void cmd_info(const std::vector<std::string>& words) const;
  void cmd_where() const;
  void cmd_locals() const;
  void cmd_print(const std::vector<std::string>& words) const;
  void cmd_set(const std::vector<std::string>& words);
  void cmd_coverage(const std::vector<std::string>& words) const;
  void cmd_list(const std::vector<std::string>& words, bool at_stop) const;
  void cmd_watch(const std::vector<std::string>& words);
  void cmd_unwatch(const std::vector<std::string>& words);
  void cmd_display(const std::vector<std::string>& words);
  void cmd_undisplay(const std::vector<std::string>& words);
  void show_source() const;    // the line of the stop, as list shows it
  void show_displays() const;  // the displayed variables of the stop's chart
  void show_display(const Display& d) const;
  // A variable of the stop's scope or a data item of its block (null when absent).
  ArrayPtr value_of(const std::string& name) const;
  // Why NAME cannot be watched or displayed at this stop ("" when it can).
  std::string refusal_for(const std::string& name, bool watching) const;
  std::string describe(const Position& p) const;
  std::string chart_name(int file_number) const;
  std::string block_path(const Position& p) const;

  CommandInput* input_;
  Breakpoints breakpoints_;
  Numbered<Watch> watches_;
  Numbered<Display> displays_;
  Position position_;
  // How the user resumed: step stops at the next line of any chart, next at
  // the next step entry of the chart it was given at (any chart when none).
  Resume mode_ = Resume::kContinue;
  int next_file_number_ = 0;
  uint32_t next_instance_ = 0;
  bool quitting_ = false;
  bool in_stop_ = false;
  bool raise_seen_ = false;
  std::map<int, long> steps_;  // step entries per chart file number
  std::string repeatable_;     // the last step or next, repeated by an empty line
};

}  // namespace debug
