// Input lines with a length limit and no NUL bytes.
#include "cli/line_input.h"

namespace tools {

// Reads a stream byte by byte into lines and reports an overlong line or a NUL byte as a result of
// its own. When read() gives up on a line it sets skipping_, and the next read() first lets
// skip_to_line_end() drop the rest. Both stop at a newline or at the end of the stream.
bool LineReader::skip_to_line_end() {
  skipping_ = false;
  for (;;) {
    const int c = std::getc(stream_);
    if (c == EOF) return false;
    if (c == '\n') return true;
  }
}

LineReader::Result LineReader::read(std::string* line) {
  line->clear();
  if (skipping_ && !skip_to_line_end()) return std::ferror(stream_) ? kReadError : kEnd;
  bool any = false;
  for (;;) {
    const int c = std::getc(stream_);
    if (c == EOF) {
      if (std::ferror(stream_)) return kReadError;
      // Only an end with no byte before it is kEnd; "a\nb" still gives "b" as a line.
      if (!any) return kEnd;
      break;
    }
    any = true;
    if (c == '\n') break;
    // The newline is tested first, so a line of exactly 1048576 bytes passes and one more byte
    // makes it too long.
    if (c == '\0' || line->size() >= kMaxLineBytes) {
      ++number_;
      skipping_ = true;
      line->clear();
      return c == '\0' ? kNulByte : kTooLong;
    }
    line->push_back(static_cast<char>(c));
  }
  ++number_;
  return kLine;
}

std::string line_problem(LineReader::Result result, long line_number) {
  const std::string at = "line " + std::to_string(line_number) + ": ";
  switch (result) {
    case LineReader::kTooLong:
      return at + "longer than 1 MiB";
    case LineReader::kNulByte:
      return at + "contains a NUL byte";
    default:
      return at + "cannot be read";
  }
}

}  // namespace tools
