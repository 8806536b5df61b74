// Running programs, scratch directories and files for the tests.
#include "tests/support/programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

// Runs programs for the tests and gives back their exit code and output in a ProgramRun. run_argv
// sends output to files in a ScratchDir and reads them with read_file once the child has ended;
// run_argv_limited forks by hand, because it has to set a file-size limit in the child, and
// collects output through pipes while the child runs. The rest are small file, text and PATH
// helpers that keep no state between calls.
extern char** environ;

namespace testsupport {

ProgramRun run_argv(const std::vector<std::string>& argv_in, const std::string& cwd) {
  // Output goes to files, read after the child ends: no pipe can fill up.
  ScratchDir io;
  const std::string out_path = io / "stdout", err_path = io / "stderr";
  // argv holds pointers into these copies, because the spawn call wants writable char*. The copies
  // must not be resized or moved once their pointers are taken.
  std::vector<std::string> argv_text = argv_in;
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT,
                                   0600);
  // File actions run in the order they were added, so the output files are opened before the child
  // changes directory.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid;
  ProgramRun run;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number. The run returned here keeps exit_code -1, which no
  // ended child gives.
  if (rc != 0) {
    ADD_FAILURE() << "cannot run " << argv[0];
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gets 128 plus its number, as shells report it: SIGKILL (9) gives
  // 137.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  return run;
}

ProgramRun run_argv_limited(const std::vector<std::string>& argv_in, long max_file_bytes,
                            const std::string& stdout_file, const std::string& stdin_file) {
  // The argument array is built before the fork, so the child only makes system calls between fork
  // and exec. execv does not search PATH, so argv[0] has to be a path here.
  std::vector<std::string> argv_text = argv_in;
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    const int in = ::open(stdin_file.empty() ? "/dev/null" : stdin_file.c_str(), O_RDONLY);
    const int to = stdout_file.empty()
                       ? out[1]
                       : ::open(stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // 126 means that a redirection could not be opened, 127 further down that the program could
    // not be executed. _exit leaves without running the exit handlers and stream buffers copied
    // from the test program.
    if (in < 0 || to < 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(to, STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::signal(SIGXFSZ, SIG_IGN);
    // The limit and the ignored SIGXFSZ both outlast execv, so they hold for the program itself.
    // Soft and hard limit are the same.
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
  // Both pipes are drained together, since a child blocked on one full pipe would never finish the
  // other. The loop ends when both have given end of file, which needs the parent's own write ends
  // closed first.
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
        // poll skips a negative descriptor, so a finished stream is not looked at again.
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
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception. The iterator leaves out "." and "..".
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

ScratchDir::ScratchDir() {
  std::string t = (std::filesystem::temp_directory_path() / "varnholt-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so t holds the real name afterwards.
  if (!::mkdtemp(t.data())) std::abort();
  path_ = t;
}

ScratchDir::~ScratchDir() {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// "a\nb" gives {"a", "b"} with complete false, "a\n" gives {"a"} with complete true, and empty
// text gives no lines and counts as complete. A '\r' stays on its line.
std::vector<std::string> lines_of(const std::string& text, bool* complete) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  if (complete) *complete = text.empty() || text.back() == '\n';
  return lines;
}

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace testsupport
