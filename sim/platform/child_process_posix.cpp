// Child processes on POSIX systems: posix_spawn, the input through a socket
// pair, the messages through a pipe.
#include "sim/platform/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Starts a program with one end of a socket pair as its standard input and a pipe as its standard
// error, then works in a fixed order: send the input, close it, drain the messages to end of file,
// collect the exit status. Fd objects own the four descriptor ends, so an early return closes
// whatever is open by then.
extern char** environ;

namespace sim::platform {

namespace {

constexpr std::size_t kMaxMessages = 16384;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

}  // namespace

ChildOutcome run_child(const char* program, const std::string& dir, const std::string& input) {
  ChildOutcome outcome;
  int input_pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input_pair) != 0) {
    outcome.error = std::strerror(errno);
    return outcome;
  }
  Fd input_ours(input_pair[0]), input_theirs(input_pair[1]);
  int err_pipe[2];
  // Close-on-exec keeps the original descriptors out of the child; the copies dup2 makes on 0 and
  // 2 lose the flag and stay open there.
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    outcome.error = std::strerror(errno);
    return outcome;
  }
  Fd err_ours(err_pipe[0]), err_theirs(err_pipe[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input_theirs.get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err_theirs.get(), STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copy of the pipe's write end, or the read loop below would never see
  // end of file.
  input_theirs.reset();
  err_theirs.reset();
  if (rc != 0) {
    // posix_spawnp returns the error number itself, so rc is tested here and not errno.
    outcome.not_found = rc == ENOENT;
    outcome.error = std::strerror(rc);
    return outcome;
  }
  outcome.started = true;

  // The input is small enough for the socket's buffer; MSG_NOSIGNAL keeps a
  // child that died early from killing us with SIGPIPE.
  std::size_t sent = 0;
  while (sent < input.size()) {
    const ssize_t n = ::send(input_ours.get(), input.data() + sent, input.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  // Closing our end gives the child end of file on its input; a child that reads until then would
  // otherwise never exit, and the read below would wait with it.
  input_ours.reset();
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(err_ours.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Reading goes on once the messages are full, so that a talkative child does not block on a
    // full pipe.
    if (outcome.messages.size() < kMaxMessages) outcome.messages.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0 && sent == input.size();
  return outcome;
}

}  // namespace sim::platform
