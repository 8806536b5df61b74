// Reading a trace back: every double the writer writes reads back to its bits,
// and a file that is not a trace is refused at its line, with the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "sim/engine/error.h"
#include "sim/files/trace.h"
#include "tests/support/programs.h"
#include "view/trace_csv.h"

namespace {

using testsupport::ScratchDir;

// Sends rows through sim::CsvTraceWriter into a scratch file and back through
// view::read_trace_csv, whose callback read_all uses to gather them. Rows are flattened by
// values_of and compared as 64-bit patterns, because == would take -0.0 for 0.0. The other tests
// put hand-made text in a file with write_text, then check the rows read or the kind and message
// of the sim::Error thrown.
uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The 14 values stand in the order of the file's columns. Indexes count from 0 here, while the
// reader's messages count fields from 1.
std::vector<double> values_of(const sim::TraceRow& r) {
  return {r.t,    r.q[0], r.q[1], r.q[2],     r.qdot[0],  r.qdot[1],  r.qdot[2],
          r.p[0], r.p[1], r.p[2], r.p_ref[0], r.p_ref[1], r.p_ref[2], r.error};
}

std::vector<sim::TraceRow> read_all(const std::string& path) {
  std::vector<sim::TraceRow> rows;
  view::read_trace_csv(path, [&](const sim::TraceRow& r) { rows.push_back(r); });
  return rows;
}

// Binary mode keeps "\r\n" and NUL bytes as given. The temporary stream closes at the end of the
// statement, so the text is in the file before it is read.
void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(TraceCsv, EveryDoubleTheWriterWritesReadsBackToItsBits) {
  ScratchDir dir;
  // Both zeros, subnormals down to the smallest (5e-324), the largest finite double, infinities,
  // NaNs of both signs and fractions with no exact binary form.
  const double specials[] = {
      0.0,      -0.0,      1.0 / 3, -2.5e-310, 5e-324, 1.7976931348623157e308,
      INFINITY, -INFINITY, NAN,     -NAN,      0.1,    6.283185307179586};
  std::vector<sim::TraceRow> rows;
  for (size_t k = 0; k < std::size(specials); ++k) {
    sim::TraceRow r{};
    r.t = static_cast<double>(k);
    // The shifted indexes wrap round, so each special value passes through several columns. Row 11
    // of 12 has specials 11, 0 and 1 in q and, as (11 + 5) % 12 = 4, 5e-324 in error.
    r.q = {specials[k], specials[(k + 1) % std::size(specials)],
           specials[(k + 2) % std::size(specials)]};
    r.qdot = r.q;
    r.p = {specials[k], -specials[k], 1};
    r.p_ref = r.p;
    r.error = specials[(k + 5) % std::size(specials)];
    rows.push_back(r);
  }
  sim::CsvTraceWriter csv(dir / "trace.csv");
  for (const sim::TraceRow& r : rows) csv.write(r);
  csv.commit();
  const std::vector<sim::TraceRow> back = read_all(dir / "trace.csv");
  ASSERT_EQ(back.size(), rows.size());
  for (size_t k = 0; k < rows.size(); ++k) {
    const std::vector<double> a = values_of(rows[k]), b = values_of(back[k]);
    for (size_t i = 0; i < a.size(); ++i) {
      // NaN's payload is not printed: a NaN reads back as a NaN of its sign.
      if (std::isnan(a[i]))
        EXPECT_TRUE(std::isnan(b[i]) && std::signbit(a[i]) == std::signbit(b[i])) << k << "," << i;
      else EXPECT_EQ(bits(a[i]), bits(b[i])) << "row " << k << " field " << i;
    }
  }
}

TEST(TraceCsv, AFileThatIsNoTraceIsRefusedAtItsLine) {
  const std::string header = std::string(sim::kTraceCsvHeader) + "\n";
  const std::string good = "0,0,0,0,0,0,0,1.2,0.3,-0.5,1.2,0,0,0.58\n";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "empty: not a trace"},
      {"t,q1\n" + good, ":1: not a trace: its header is not"},
      {header + "0,0,0\n", ":2: expected 14 fields, found 3"},
      {header + good + good.substr(0, good.size() - 1) + ",7\n",
       ":3: expected 14 fields, found more"},
      {header + "0,0,0,0,0,x,0,1.2,0.3,-0.5,1.2,0,0,0.58\n", ":2: field 6 \"x\" is not a number"},
      {header + "0,0,0,0,0, 1,0,1.2,0.3,-0.5,1.2,0,0,0.58\n", ":2: field 6 \" 1\" is not a number"},
      {header + "0,0,0,0,0,,0,1.2,0.3,-0.5,1.2,0,0,0.58\n", ":2: field 6 \"\" is not a number"},
      {header + "0,0,0,0,0,1e999,0,1.2,0.3,-0.5,1.2,0,0,0.58\n",
       ":2: field 6 \"1e999\" is out of range"},
      {header + good + "\n", ":3: the line is empty"},
      {header + std::string("0,0\0,0", 6) + ",0,0,0,0,1.2,0.3,-0.5,1.2,0,0,0.58\n", ":2: field 2"},
      {header + std::string(5000, '1') + "\n", ":2: the line is longer than 4096 bytes"},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    // Opening the stream truncates the file, so nothing of the previous case is left in it.
    write_text(dir / "bad.csv", c.text);
    try {
      read_all(dir / "bad.csv");
      // Reached only when read_all did not throw; the remaining cases still run.
      ADD_FAILURE() << c.message << ": not refused";
    } catch (const sim::Error& e) {
      EXPECT_EQ(e.kind(), sim::Error::kInput) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(TraceCsv, LineEndsOfOtherSystemsAndALastLineWithoutItsEndAreRead) {
  ScratchDir dir;
  // A '\r' left on a line would become part of its last field, so the header and the first row's
  // error both depend on its removal. The last row ends without '\n' and must still be delivered.
  write_text(dir / "crlf.csv", std::string(sim::kTraceCsvHeader) +
                                   "\r\n0,1,2,3,4,5,6,7,8,9,10,11,12,13\r\n"
                                   "1,1,2,3,4,5,6,7,8,9,10,11,12,14");
  const std::vector<sim::TraceRow> rows = read_all(dir / "crlf.csv");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].error, 13);
  EXPECT_EQ(rows[1].t, 1);
  EXPECT_EQ(rows[1].error, 14);
}

TEST(TraceCsv, AFileThatCannotBeReadIsAnIoError) {
  ScratchDir dir;
  // A missing file fails on opening, while a directory can be opened for reading on Linux and
  // fails only at the read. Both have to end as kIo.
  for (const std::string& path : {dir / "missing.csv", dir.path()}) {
    try {
      read_all(path);
      ADD_FAILURE() << path << ": read";
    } catch (const sim::Error& e) {
      EXPECT_EQ(e.kind(), sim::Error::kIo);
      // rfind from position 0 tests for a prefix; the system's reason after it is not compared.
      EXPECT_EQ(std::string(e.what()).rfind("cannot read " + path + ": ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
