// The robustness tests' process-level pieces on POSIX systems: the default
// trace computed by a forked child, and the resident memory from /proc.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tests/robustness/robustness_support.h"

namespace robustness {

// Computes the default trace in a forked child, which sends its samples back through a pipe as raw
// bytes, and reads the process's resident size. The parent drains the pipe to its end before it
// waits, since a child blocked on a full pipe would not exit. An empty trace stands for a failed
// pipe, fork or run.
Trace trace_in_fresh_process(double stop_time) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  // The child inherits a copy of the stdio buffers, so text still pending here could be printed
  // twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return {};
  }
  if (child == 0) {
    close(fds[0]);
    host::ModelLibrary library;
    std::string error;
    int status = 1;
    if (library.open(host::ModelLibrary::default_path(), &error)) {
      RunReport r = run_default_simulation(library.entry(), stop_time);
      if (r.completed) {
        const char* p = reinterpret_cast<const char*>(r.trace.data());
        std::size_t left = r.trace.size() * sizeof(sim::LoopSignals);
        while (left > 0) {
          ssize_t n = write(fds[1], p, left);
          if (n <= 0) break;
          p += n;
          left -= static_cast<std::size_t>(n);
        }
        status = left == 0 ? 0 : 1;
      }
    }
    close(fds[1]);
    _exit(status);  // nothing of the test program's own clean-up runs in the child
  }
  // While the parent held a write end, read would not report the end of the data.
  close(fds[1]);
  std::vector<char> bytes;
  char chunk[4096];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      bytes.size() % sizeof(sim::LoopSignals) != 0)
    return {};
  Trace trace(bytes.size() / sizeof(sim::LoopSignals));
  std::memcpy(trace.data(), bytes.data(), bytes.size());
  return trace;
}

long resident_bytes() {
  long pages_total = 0, pages_resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  if (std::fscanf(f, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = -1;
  std::fclose(f);
  // statm counts pages: 500 resident pages of 4096 bytes give 2048000.
  return pages_resident < 0 ? -1 : pages_resident * sysconf(_SC_PAGESIZE);
}

}  // namespace robustness
