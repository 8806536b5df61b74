// Reading input lines with limits: a line may hold at most kMaxLineBytes and no
// NUL byte, so that endless or binary input can neither grow without bound nor
// be cut short silently.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace tools {

constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

class LineReader {
 public:
  enum Result { kLine, kEnd, kTooLong, kNulByte, kReadError };
  explicit LineReader(std::FILE* stream) : stream_(stream) {}

  // The next line without its "\n" (a final line may lack it). kTooLong and
  // kNulByte come as soon as the line is found out, before its end: a caller
  // that stops there reads no further, and the next read skips the rest of
  // it. kReadError: the stream failed (errno set); kEnd: no more lines.
  Result read(std::string* line);
  // The number of the line read last, counted from 1.
  long line_number() const { return number_; }

 private:
  bool skip_to_line_end();  // false at the end of the stream

  std::FILE* stream_;
  long number_ = 0;
  bool skipping_ = false;
};

// "line N: longer than 1 MiB" or "line N: contains a NUL byte".
std::string line_problem(LineReader::Result result, long line_number);

}  // namespace tools
