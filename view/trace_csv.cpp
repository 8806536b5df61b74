// The trace CSV read back, line by line.
#include "view/trace_csv.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/file_system.h"
#include "sim/engine/error.h"

namespace view {

namespace {

constexpr int kFields = 14;
// Far above the longest line the writers make (sim::kCsvLineMax): a longer
// one is no trace's.
constexpr size_t kLineMax = 4096;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The 14 numbers of a line (without its '\n' or a '\r' before it), or false
// with the reason.
bool parse_row(const char* line, size_t length, sim::TraceRow* row, std::string* why) {
  double v[kFields];
  const char* p = line;
  const char* end = line + length;
  for (int k = 0; k < kFields; ++k) {
    const char* field_end =
        static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p)));
    if (!field_end) field_end = end;
    const std::from_chars_result r = std::from_chars(p, field_end, v[k]);
    if (r.ec == std::errc::invalid_argument || r.ptr != field_end || p == field_end) {
      *why = "field " + std::to_string(k + 1) + " \"" + std::string(p, field_end) +
             "\" is not a number";
      return false;
    }
    // Out of range means beyond the doubles (over 1e308) or below the
    // smallest subnormal: neither is a number the writers print.
    if (r.ec == std::errc::result_out_of_range) {
      *why = "field " + std::to_string(k + 1) + " \"" + std::string(p, field_end) +
             "\" is out of range";
      return false;
    }
    if (field_end == end && k + 1 < kFields) {
      *why = "expected " + std::to_string(kFields) + " fields, found " + std::to_string(k + 1);
      return false;
    }
    p = field_end == end ? end : field_end + 1;
    if (k + 1 == kFields && field_end != end) {
      *why = "expected " + std::to_string(kFields) + " fields, found more";
      return false;
    }
  }
  *row = {v[0], {v[1], v[2], v[3]}, {v[4], v[5], v[6]}, {v[7], v[8], v[9]}, {v[10], v[11], v[12]},
          v[13]};
  return true;
}

}  // namespace

void read_trace_csv(const std::string& path,
                    const std::function<void(const sim::TraceRow&)>& each_row) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file)
    throw sim::Error(sim::Error::kIo, "cannot read " + path + ": " + platform::error_text(errno));
  long number = 0;
  auto refuse = [&](const std::string& why) {
    throw sim::Error(sim::Error::kInput, path + ":" + std::to_string(number) + ": " + why);
  };
  auto take_line = [&](const char* text, size_t length) {
    ++number;
    if (length > 0 && text[length - 1] == '\r') --length;
    if (number == 1) {
      if (std::string(text, length) != sim::kTraceCsvHeader)
        refuse(std::string("not a trace: its header is not \"") + sim::kTraceCsvHeader + "\"");
      return;
    }
    if (length == 0) refuse("the line is empty");
    sim::TraceRow row;
    std::string why;
    if (!parse_row(text, length, &row, &why)) refuse(why);
    try {
      each_row(row);
    } catch (const sim::Error& e) {
      throw e.with_context(path + ":" + std::to_string(number) + ": ");
    }
  };
  // Read in blocks, each line handed over from the block (or, when it spans
  // two, from `pending`), so that a NUL byte is only another character.
  std::string block(1 << 20, '\0'), pending;
  for (;;) {
    const size_t got = std::fread(block.data(), 1, block.size(), file.get());
    if (got == 0) break;
    const char* p = block.data();
    const char* end = p + got;
    while (p < end) {
      const char* newline =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      const char* stop = newline ? newline : end;
      if (pending.size() + static_cast<size_t>(stop - p) > kLineMax) {
        ++number;
        refuse("the line is longer than " + std::to_string(kLineMax) + " bytes");
      }
      if (!newline) {
        pending.append(p, end);
        break;
      }
      if (pending.empty()) {
        take_line(p, static_cast<size_t>(newline - p));
      } else {
        pending.append(p, newline);
        take_line(pending.data(), pending.size());
        pending.clear();
      }
      p = newline + 1;
    }
  }
  if (std::ferror(file.get()))
    throw sim::Error(sim::Error::kIo, "cannot read " + path + ": " + platform::error_text(errno));
  if (!pending.empty()) take_line(pending.data(), pending.size());  // a last line without its '\n'
  if (number == 0) throw sim::Error(sim::Error::kInput, path + ": empty: not a trace");
}

}  // namespace view
