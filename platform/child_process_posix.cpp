// Child processes on POSIX systems: posix_spawn in a process group of its own,
// the input through a socket pair, the messages through a pipe, both served
// with poll so that a chatty child never blocks a long input.
#include "platform/child_process.h"
#include "platform/processor_placement.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace platform {

namespace {

constexpr std::size_t kMaxMessages = 16384;

void close_fd(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

}  // namespace

ChildProcess::~ChildProcess() {
  close_input();
  close_fd(&messages_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

bool ChildProcess::start(const char* program, const std::string& dir) {
  int input_pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input_pair) != 0) {
    outcome_.error = std::strerror(errno);
    return false;
  }
  int err_pipe[2];
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    outcome_.error = std::strerror(errno);
    ::close(input_pair[0]);
    ::close(input_pair[1]);
    return false;
  }
  input_ = input_pair[0];
  messages_ = err_pipe[0];
  int input_theirs = input_pair[1], messages_theirs = err_pipe[1];

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input_theirs, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, messages_theirs, STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, program, &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close_fd(&input_theirs);
  close_fd(&messages_theirs);
  if (rc != 0) {
    outcome_.not_found = rc == ENOENT;
    outcome_.error = std::strerror(rc);
    close_input();
    close_fd(&messages_);
    return false;
  }
  pid_ = pid;
  outcome_.started = true;
  // The child starts while the caller works on: side by side, not in turns.
  move_off_processor(pid, current_processor());
  return true;
}

void ChildProcess::close_input() { close_fd(&input_); }

// Reads what is there (or, `until_end`, everything up to the end of the
// messages); keeps the first 16 KiB.
void ChildProcess::read_messages(bool until_end) {
  char buffer[4096];
  while (messages_ >= 0) {
    if (!until_end) {
      pollfd p{messages_, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) return;
    }
    const ssize_t n = ::read(messages_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close_fd(&messages_);
      return;
    }
    if (outcome_.messages.size() < kMaxMessages)
      outcome_.messages.append(buffer, static_cast<std::size_t>(n));
  }
}

bool ChildProcess::send(const std::string& text) {
  std::size_t sent = 0;
  while (input_ok_ && input_ >= 0 && sent < text.size()) {
    pollfd p[2] = {{input_, POLLOUT, 0}, {messages_, POLLIN, 0}};
    const int ready = ::poll(p, messages_ >= 0 ? 2 : 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      input_ok_ = false;
      break;
    }
    if (messages_ >= 0 && (p[1].revents & (POLLIN | POLLHUP)) != 0) read_messages(false);
    if ((p[0].revents & (POLLERR | POLLHUP)) != 0) {
      input_ok_ = false;
      break;
    }
    if ((p[0].revents & POLLOUT) == 0) continue;
    // MSG_NOSIGNAL: a child that died early must not kill us with SIGPIPE.
    const ssize_t n =
        ::send(input_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) {
      input_ok_ = false;
      break;
    }
    sent += static_cast<std::size_t>(n);
  }
  return input_ok_ && input_ >= 0;
}

const ChildOutcome& ChildProcess::finish() {
  if (pid_ <= 0) return outcome_;
  close_input();
  read_messages(true);
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid_, &status, 0);
  } while (waited < 0 && errno == EINTR);
  pid_ = -1;
  outcome_.succeeded = waited > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && input_ok_;
  return outcome_;
}

}  // namespace platform
