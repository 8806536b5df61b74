// varnholt at a terminal: one interactive debug session in a tmux pane, typed
// key by key, with the prompt, line editing and history a person relies on;
// simulate's progress bar, there and nowhere else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/cli_tools/program_run.h"

namespace cli_tools {
namespace {

// A tmux server of the test's own (its own socket, no configuration file).
class TmuxSession {
 public:
  TmuxSession() : socket_("varnholt_cli_test_" + std::to_string(getpid())) {}
  ~TmuxSession() { tmux("kill-server"); }

  static bool available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

  bool start(const std::string& command) {
    return tmux("new-session -d -s debug -x 120 -y 50 '" + command +
                "' \\; set-option -t debug remain-on-exit on") == 0;
  }
  void keys(const std::string& keys) { tmux("send-keys -t debug " + keys); }
  void type_line(const std::string& text) { keys("-l '" + text + "'"), keys("Enter"); }

  std::string screen() { return output("capture-pane -p -t debug -S -200"); }
  bool ended() { return output("display-message -p -t debug '#{pane_dead}'") == "1\n"; }

  // Waits until the screen shows `text` `count` times (the session answers
  // each line at its own pace); false when it never does.
  bool wait_for(const std::string& text, int count = 1) {
    return eventually([&] { return occurrences(screen(), text) >= count; });
  }
  bool wait_until_ended() {
    return eventually([&] { return ended(); });
  }

  // True once `done` is, polled until a deadline that a loaded machine (a
  // sanitizer build on two busy cores) still meets: one only a hung session
  // misses.
  template <typename Done>
  static bool eventually(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      usleep(25000);
    }
    return true;
  }

  static int occurrences(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1))
      ++n;
    return n;
  }

 private:
  int tmux(const std::string& args) {
    return std::system(
        ("tmux -L " + socket_ + " -f /dev/null " + args + " >/dev/null 2>&1").c_str());
  }
  std::string output(const std::string& args) {
    std::string text;
    std::FILE* p =
        popen(("tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
    pclose(p);
    return text;
  }

  std::string socket_;
};

TEST(Terminal, InteractiveSessionWithPromptEditingAndHistory) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession tmux;
  ASSERT_TRUE(tmux.start(std::string(VARNHOLT_CLI_PATH) + " debug --stop-time 0 --q0 0.25,0,0"));
  ASSERT_TRUE(tmux.wait_for("(varnholt)")) << tmux.screen();  // the pane drops trailing blanks
  EXPECT_NE(tmux.screen().find("Varnholt debugger: the default model with rk4"), std::string::npos);

  tmux.type_line("break c1 21");
  ASSERT_TRUE(tmux.wait_for("Breakpoint 1 at c1 line 21")) << tmux.screen();
  tmux.type_line("run");
  ASSERT_TRUE(tmux.wait_for("Breakpoint 1, c1 line 21, t = 0")) << tmux.screen();
  // The stop shows its line.
  ASSERT_TRUE(tmux.wait_for(
      "Breakpoint 1, c1 line 21, t = 0\n  21  x = -0.3*s1 + c1*c2 + 0.2*c1*c23 - 0.5*c1*s23;"))
      << tmux.screen();
  tmux.type_line("print q1");
  ASSERT_TRUE(tmux.wait_for("q1 = 0.25")) << tmux.screen();
#ifdef VARNHOLT_HAVE_READLINE
  // History: the previous line comes back with the up arrow.
  tmux.keys("Up"), tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for("q1 = 0.25", 2)) << tmux.screen();
  // Editing: the line's start with C-a, a letter put in front.
  tmux.keys("-l 'rint q2'"), tmux.keys("C-a"), tmux.keys("-l p"), tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for("q2 = 0")) << tmux.screen();
#endif
  // An empty line repeats a step.
  tmux.type_line("step");
  ASSERT_TRUE(tmux.wait_for("c1 line 22, t = 0")) << tmux.screen();
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for("c1 line 23, t = 0")) << tmux.screen();
  tmux.type_line("quit");
  ASSERT_TRUE(tmux.wait_for("The run was ended by quit at t = 0")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_until_ended()) << tmux.screen();
}

// A run of some seconds draws its bar once it has lasted a second; an
// interrupt stops it, and the bar is wiped before the messages are written.
TEST(Terminal, SimulateShowsItsProgressBarOnATerminalOnly) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const TemporaryDirectory scratch;
  const std::string& dir = scratch.path();
  TmuxSession tmux;
  ASSERT_TRUE(tmux.start(std::string(VARNHOLT_CLI_PATH) +
                         " simulate --stop-time 300 --no-plot --out " + dir + "/tty"));
  ASSERT_TRUE(tmux.wait_for(" of 300.000 s")) << tmux.screen();
  EXPECT_NE(tmux.screen().find("%  t = "), std::string::npos) << tmux.screen();
  tmux.keys("C-c");
  ASSERT_TRUE(tmux.wait_until_ended()) << tmux.screen();
  const std::string screen = tmux.screen();
  EXPECT_NE(screen.find("varnholt simulate: interrupted at t = "), std::string::npos) << screen;
  EXPECT_EQ(screen.find(" of 300.000 s"), std::string::npos) << "the bar was left behind:\n"
                                                             << screen;

  // Not a terminal: no bar, however long the run (this one lasts over a second).
  const ProgramResult piped =
      run_varnholt({"simulate", "--stop-time", "100", "--no-plot", "--out", dir + "/pipe"});
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
}

}  // namespace
}  // namespace cli_tools
