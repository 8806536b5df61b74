// Shared helpers of the simulator's tests.
#include "tests/sim/sim_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "sim/error.h"

namespace simtest {

host::MexFunction entry() {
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
  std::vector<std::string> argv_text{VARNHOLT_PROGRAM_PATH};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    const int in = ::open(stdin_file.empty() ? "/dev/null" : stdin_file.c_str(), O_RDONLY);
    const int to = stdout_file.empty() ? out[1] : ::open(stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || to < 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(to, STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(max_file_bytes), static_cast<rlim_t>(max_file_bytes)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  ProgramRun run;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  for (int open_streams = 2; open_streams > 0;) {
    if (::poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::vector<std::string> hidden_entries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace simtest
