// Writing the trace's signals as the variables of a level-5 MAT file.
#include "sim/files/trace_mat.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>

#include "sim/engine/error.h"

namespace sim {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the MAT file is written little-endian ('IM'), the values as they lie in memory");

// The level-5 data types and the array class used here.
constexpr uint32_t kMiInt8 = 1, kMiInt32 = 5, kMiUint32 = 6, kMiDouble = 9, kMiMatrix = 14;
constexpr uint32_t kDoubleClass = 6;

struct Signal {
  const char* name;
  int first_column;  // TraceColumn
  int width;
};
// Named as the CSV columns are; "tracking_error", not "error": a variable of
// that name would hide MATLAB's error function from whoever loads the file.
constexpr Signal kSignals[] = {
    {"t", kColumnT, 1}, {"q", kColumnQ, 3},        {"qdot", kColumnQdot, 3},
    {"p", kColumnP, 3}, {"p_ref", kColumnPRef, 3}, {"tracking_error", kColumnError, 1},
};

// The bytes of a variable before its data, and how many of them there are.
constexpr std::size_t kNamePad = 8;
std::size_t name_bytes(const char* name) {
  const std::size_t n = std::strlen(name);
  // Up to four characters fit a small element, tag and data in 8 bytes.
  return n <= 4 ? 8 : 8 + (n + kNamePad - 1) / kNamePad * kNamePad;
}

class Bytes {
 public:
  void u16(uint16_t v) { append(&v, sizeof v); }
  void u32(uint32_t v) { append(&v, sizeof v); }
  void text(const char* t, std::size_t padded_to) {
    const std::size_t n = std::strlen(t);
    append(t, n);
    bytes_.append(padded_to - n, '\0');
  }
  void append(const void* p, std::size_t n) { bytes_.append(static_cast<const char*>(p), n); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The 128-byte header: 116 bytes of text, the subsystem offset (none: spaces,
// as libmatio leaves it), the version 0x0100 and the byte-order mark "IM".
std::string file_header() {
  char text[117];
  const std::time_t now = std::time(nullptr);
  char when[64] = "";
  if (const std::tm* utc = std::gmtime(&now))
    std::strftime(when, sizeof when, "%a %b %d %H:%M:%S %Y UTC", utc);
  std::snprintf(text, sizeof text, "MATLAB 5.0 MAT-file, Created by: varnholt on %s", when);
  std::string header(text);
  header.append(116 + 8 - header.size(), ' ');
  header.append("\x00\x01IM", 4);
  return header;
}

std::string variable_header(const Signal& s, std::size_t rows) {
  const std::size_t data = rows * static_cast<std::size_t>(s.width) * sizeof(double);
  Bytes b;
  b.u32(kMiMatrix);
  b.u32(static_cast<uint32_t>(16 + 16 + name_bytes(s.name) + 8 + data));
  b.u32(kMiUint32);
  b.u32(8);
  b.u32(kDoubleClass);  // no flags: real, not logical, not global
  b.u32(0);
  b.u32(kMiInt32);
  b.u32(8);
  b.u32(static_cast<uint32_t>(rows));
  b.u32(static_cast<uint32_t>(s.width));
  const std::size_t n = std::strlen(s.name);
  if (n <= 4) {
    b.u16(static_cast<uint16_t>(kMiInt8));
    b.u16(static_cast<uint16_t>(n));
    b.text(s.name, 4);
  } else {
    b.u32(kMiInt8);
    b.u32(static_cast<uint32_t>(n));
    b.text(s.name, name_bytes(s.name) - 8);
  }
  b.u32(kMiDouble);
  b.u32(static_cast<uint32_t>(data));
  return b.bytes();
}

}  // namespace

bool trace_fits_mat_file(std::size_t rows, std::string* why) {
  // The widest variable's size, and its row count, must fit their 32-bit fields.
  constexpr std::size_t kMaxBytes = std::numeric_limits<uint32_t>::max() - 64;
  if (rows <= kMaxBytes / (3 * sizeof(double))) return true;
  *why = "a trace of " + std::to_string(rows) +
         " samples is too long for a MAT file (its format holds "
         "at most 4 GiB in a variable; --no-mat runs without it)";
  return false;
}

std::unique_ptr<AtomicFile> prepare_trace_mat(const std::string& path, const TraceColumns& trace) {
  auto file = std::make_unique<AtomicFile>(path);
  const std::size_t rows = trace.rows();
  std::string why;
  if (!trace_fits_mat_file(rows, &why)) file->fail(why);
  const std::string header = file_header();
  file->write(header.data(), header.size());
  for (const Signal& s : kSignals) {
    const std::string var = variable_header(s, rows);
    file->write(var.data(), var.size());
    // Column-major: each column of the signal whole, one after the other.
    for (int c = s.first_column; c < s.first_column + s.width; ++c) {
      ColumnParts parts(trace, {c});
      while (parts.next()) file->write(parts.values(0), parts.count() * sizeof(double));
    }
  }
  file->finish();
  return file;
}

void write_trace_mat(const std::string& path, const std::vector<TraceRow>& rows) {
  prepare_trace_mat(path, RowColumns(rows))->rename_into_place();
}

}  // namespace sim
