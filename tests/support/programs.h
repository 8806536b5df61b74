// What tests that run programs share: running one without a shell with its
// output kept, scratch directories, reading files and their lines.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ProgramRun {
  int exit_code = -1;
  std::string out, err;
};
// Any program, found in PATH when its name has no '/'.
ProgramRun run_argv(const std::vector<std::string>& argv, const std::string& cwd = "");

// Any program under a file-size limit of `max_file_bytes` (setrlimit
// RLIMIT_FSIZE, SIGXFSZ ignored: a write past it fails with EFBIG, as on a
// full disk), its standard output and error read through pipes (no limit
// applies to them), or its standard output written to `stdout_file` when one
// is given (the limit then applies to it). Standard input comes from
// `stdin_file`, or is empty.
ProgramRun run_argv_limited(const std::vector<std::string>& argv, long max_file_bytes,
                            const std::string& stdout_file = "",
                            const std::string& stdin_file = "");

// A fresh empty directory, removed when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string& path);
// The lines of a text file, each without its '\n'; `complete` tells whether
// the file ended in '\n'.
std::vector<std::string> lines_of(const std::string& text, bool* complete = nullptr);
// The names in `dir` that begin with a dot: temporaries left behind.
std::vector<std::string> hidden_entries(const std::string& dir);
// Finds `program` in PATH.
bool on_path(const std::string& program);

}  // namespace testsupport
