// Shared helpers of the simulator's tests.
#include "tests/sim/sim_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "sim/engine/error.h"

// Runs the simulator for tests in two ways: in-process, on one model library shared by the whole
// test program, and as a child process, either through run_argv or left in the background. A
// Background keeps the child's pid: running() and writing() poll it, the signal calls use it, and
// wait() collects the exit status and clears it, which tells the destructor that nothing is left
// to kill.
extern char** environ;

namespace simtest {

host::MexFunction entry() {
  // The static initializer runs on the first call only; the library is never deleted, so the entry
  // stays valid until the process exits.
  static host::ModelLibrary* library = [] {
    auto* l = new host::ModelLibrary;
    std::string error;
    if (!l->open(VARNHOLT_MODEL_LIBRARY_PATH, &error)) {
      ADD_FAILURE() << "cannot load the model library: " << error;
      std::abort();
    }
    return l;
  }();
  return library->entry();
}

LoopRun run_loop(const sim::RunSettings& settings) {
  LoopRun run;
  sim::Simulation simulation(entry(), settings);
  sim::Trace trace(simulation.plan().sample_count());
  try {
    simulation.set_up();
    simulation.run(&trace);
  } catch (const sim::Error& e) {
    run.error = e.what();
  }
  // Reached after an error too, so the samples recorded before it are still returned.
  simulation.terminate();
  run.rows = trace.rows();
  return run;
}

ProgramRun run_program(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<std::string> argv{VARNHOLT_PROGRAM_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_argv(argv, cwd);
}

ProgramRun run_program_limited(const std::vector<std::string>& args, long max_file_bytes,
                               const std::string& stdout_file, const std::string& stdin_file) {
  std::vector<std::string> argv{VARNHOLT_PROGRAM_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::run_argv_limited(argv, max_file_bytes, stdout_file, stdin_file);
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

Background::Background(std::vector<std::string> args, const std::string& err_path, bool own_group) {
  args.insert(args.begin(), VARNHOLT_PROGRAM_PATH);
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change from here until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT,
                                   0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (own_group) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own pid its group id, which signal_group() relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
}

Background::~Background() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    wait();
  }
}

bool Background::running() {
  int status;
  return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
}

bool Background::writing(const std::string& dir, const std::string& name, std::uintmax_t bytes) {
  for (;;) {
    if (!running()) return false;
    for (const std::string& e : hidden_entries(dir)) {
      std::error_code ec;
      // For trace.csv and pid 42 the name must start with .trace.csv.tmp-42-, so another process's
      // temporary does not count. A file gone since the listing sets ec and is passed over.
      if (e.rfind("." + name + ".tmp-" + std::to_string(pid_) + "-", 0) == 0 &&
          std::filesystem::file_size(dir + "/" + e, ec) >= bytes && !ec)
        return true;
    }
    usleep(5000);
  }
}

void Background::signal(int sig) { kill(pid_, sig); }
void Background::signal_group(int sig) { kill(-pid_, sig); }

int Background::wait() {
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  // A child ended by SIGKILL (9) gives 137, as in a shell.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace simtest
