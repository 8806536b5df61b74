// Starting varnholt with pipes for its output and a file for its input.
#include "tests/cli_tools/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace cli_tools {

namespace {

// The input as a file, so that the program reads it at its own pace and a
// large input cannot block against a full output pipe.
int input_file(const std::string& input) {
  // mkstemp writes the chosen name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char path[] = "/tmp/varnholt_cli_input_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  // The name goes at once, while the open descriptor keeps the file alive, so nothing is left in
  // /tmp however the run ends.
  unlink(path);
  std::size_t done = 0;
  while (done < input.size()) {
    const ssize_t n = write(fd, input.data() + done, input.size() - done);
    if (n <= 0) throw std::runtime_error("cannot write the program's input");
    done += static_cast<std::size_t>(n);
  }
  // The child shares this descriptor's offset. Without the rewind it would start at the end and
  // read an empty input.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

}  // namespace

ProgramResult run_varnholt(const std::vector<std::string>& args, const std::string& input) {
  std::vector<std::string> argv{VARNHOLT_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_command(argv, input);
}

ProgramResult run_command(const std::vector<std::string>& argv_in, const std::string& input) {
  const int in = input_file(input);
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  // The pointers in argv point into these copies, which must stay unchanged until execvp has used
  // them.
  std::vector<std::string> argv_text = argv_in;
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(in);
    close(out[0]), close(out[1]), close(err[0]), close(err[1]);
    execvp(argv[0], argv.data());
    // Reached only if execvp fails. _exit skips the exit handlers and stdio buffers inherited from
    // the test process.
    _exit(127);
  }
  close(in);
  // While the parent held a write end open, read would never report the end of the stream and the
  // loop below would not finish.
  close(out[1]);
  close(err[1]);
  ProgramResult result;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_streams = 2;
  // Both pipes are drained together, because a program blocked on a full stderr pipe would never
  // close the stdout one.
  while (open_streams > 0) {
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so a finished stream is not reported again.
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A closing newline adds no line: "a\n\nb\n" gives "a", "" and "b", and an empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> values;
  std::istringstream in(line);
  for (std::string word; in >> word;) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // strtod has to use up the whole word, so "1.5," throws instead of being read as 1.5.
    if (end != word.c_str() + word.size()) throw std::runtime_error("not a number: " + word);
    values.push_back(v);
  }
  return values;
}

TemporaryDirectory::TemporaryDirectory() {
  char path[] = "/tmp/varnholt_cli_test_XXXXXX";
  if (mkdtemp(path) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = path;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace cli_tools
