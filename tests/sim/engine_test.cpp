// The engine's own parts, which need no block: the time grid, files that
// appear whole, the CSV line format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "sim/engine/error.h"
#include "sim/engine/simulation.h"
#include "sim/files/atomic_file.h"
#include "sim/files/output_set.h"
#include "sim/files/trace.h"
#include "tests/sim/sim_support.h"

namespace {

// One planning request and the plan it must give. When ok is false the test never looks at last,
// shortened and samples, so their zeros in those rows are only fillers.
struct PlanCase {
  const char* name;
  double origin, step, stop;
  long first;
  bool ok;
  long last;
  bool shortened;
  // For an accepted row this is last - first + 1, plus one more when the final step is shortened:
  // 6283 - 0 + 1 + 1 = 6285 for the default, 300 - 137 + 1 = 164 for the resumed run.
  long samples;
};

TEST(StepPlan, GridStepsAndTheShortenedFinalStep) {
  const PlanCase cases[] = {
      // 2π is no grid time: 6283 whole steps and one shortened to 2π.
      {"default", 0, 1e-3, 2 * M_PI, 0, true, 6283, true, 6285},
      // 500·0.001 is not exactly 0.5, but 0.5 is grid step 500.
      {"snapped to the grid", 0, 1e-3, 0.5, 0, true, 500, false, 501},
      {"stop at the start", 0, 1e-3, 0, 0, true, 0, false, 1},
      {"step longer than the run", 0, 1.0, 0.25, 0, true, 0, true, 2},
      {"resumed at step 137", 0, 1e-3, 0.3, 137, true, 300, false, 164},
      {"resumed on its own grid", 2 * M_PI, 1e-3, 2 * M_PI + 0.01, 0, true, 10, false, 11},
      {"stop before the first sample", 0, 1e-3, 0.1, 137, false, 0, false, 0},
      {"too many steps", 0, 1e-9, 100, 0, false, 0, false, 0},
      {"zero step", 0, 0, 1, 0, false, 0, false, 0},
  };
  for (const PlanCase& c : cases) {
    sim::RunSettings s;
    s.grid_origin = c.origin;
    s.step = c.step;
    // The stop is an absolute time, not a duration: with the origin at 2π and the stop at 2π +
    // 0.01, only 0.01 is left to cover, hence grid step 10.
    s.stop_time = c.stop;
    s.first_step = c.first;
    sim::StepPlan plan;
    std::string why;
    ASSERT_EQ(sim::plan_steps(s, &plan, &why), c.ok) << c.name << ": " << why;
    // A refusal must come with a reason, and the plan is not read after one.
    if (!c.ok) {
      EXPECT_FALSE(why.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(plan.last_grid_step, c.last) << c.name;
    EXPECT_EQ(plan.shortened_final_step, c.shortened) << c.name;
    EXPECT_EQ(plan.sample_count(), c.samples) << c.name;
  }
}

TEST(AtomicFile, AppearsOnlyWhenCommittedAndLeavesNoTemporary) {
  simtest::ScratchDir dir;
  const std::string path = dir / "a.txt";
  {
    // Each block ends the life of its AtomicFile, so the checks after it see what the destructor
    // left behind. This first one puts down the content that the uncommitted file must not
    // disturb.
    sim::AtomicFile old(path);
    std::fputs("old\n", old.stream());
    old.commit();
  }
  {
    sim::AtomicFile f(path);
    std::fputs("new, never committed\n", f.stream());
    EXPECT_TRUE(simtest::exists(f.temp_path()));
  }
  EXPECT_EQ(simtest::read_file(path), "old\n");
  {
    sim::AtomicFile f(path);
    std::fputs("new\n", f.stream());
    f.commit();
  }
  EXPECT_EQ(simtest::read_file(path), "new\n");
  // The directory iterator lists dot files too, so a hidden temporary would raise the count above
  // one.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "a temporary file was left behind";
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::owner_read,
            std::filesystem::perms::owner_read);
}

TEST(AtomicFile, RefusesADirectoryThatDoesNotExist) {
  simtest::ScratchDir dir;
  EXPECT_THROW(sim::AtomicFile(dir / "missing/a.txt"), sim::Error);
}

// Three files of a set replacing three earlier ones: where the set cannot be
// renamed whole, the error tells which files are new and which are as before.
TEST(OutputSet, ASetThatCannotBeRenamedWholeSaysWhichFilesAreNew) {
  const struct {
    const char* name;
    bool directory_at_c;  // else the temporary of b goes missing before its rename
    const char* said;
    const char* new_files;  // of "abc"
  } cases[] = {
      {"a directory in c's place since it was written", true,
       "c: a directory is in its place; no file was replaced", ""},
      {"b's rename fails", false,
       "b: No such file or directory; the new files: DIR/a; as before: DIR/b, DIR/c", "a"},
  };
  for (const auto& c : cases) {
    simtest::ScratchDir dir;
    for (const char* f : {"a", "b", "c"}) std::ofstream(dir / f) << "old";
    sim::AtomicFile a(dir / "a"), b(dir / "b"), f(dir / "c");
    for (sim::AtomicFile* file : {&a, &b, &f}) {
      file->write("new", 3);
      file->finish();
    }
    // A directory found at c's name when the files were begun is refused
    // then (the targets table); one made since is found before any rename.
    if (c.directory_at_c) {
      std::filesystem::remove(dir / "c");
      std::filesystem::create_directory(dir / "c");
    } else {
      std::filesystem::remove(b.temp_path());
    }
    std::string said;
    try {
      sim::commit_together({&a, &b, &f});
    } catch (const sim::Error& e) {
      said = e.what();
    }
    std::string expected = "cannot write " + (dir / c.said);
    for (size_t at; (at = expected.find("DIR")) != std::string::npos;)
      expected.replace(at, 3, dir.path());
    EXPECT_EQ(said, expected) << c.name;
    for (const char* name : {"a", "b"})
      EXPECT_EQ(simtest::read_file(dir / name),
                std::string(c.new_files).find(name[0]) != std::string::npos ? "new" : "old")
          << c.name << ": " << name;
    EXPECT_TRUE(simtest::hidden_entries(dir.path()).empty()) << c.name;
  }
}

// An earlier run's file that the new set has none of goes only once the set
// is in place: a set that fails leaves it as it was.
TEST(OutputSet, AnEarlierRunsFileGoesOnlyWithASetInPlace) {
  for (const bool set_fails : {false, true}) {
    SCOPED_TRACE(set_fails ? "the set fails" : "the set is renamed");
    simtest::ScratchDir dir;
    std::ofstream(dir / "plot.png") << "earlier";
    std::ofstream(dir / "trace.csv") << "earlier";
    std::filesystem::create_directory(dir / "view.html");
    sim::AtomicFile trace(dir / "trace.csv");
    trace.write("new", 3);
    trace.finish();
    sim::OutputSet set;
    set.add(&trace);
    set.add(nullptr);  // a file the run did not write
    EXPECT_TRUE(set.retire(dir / "plot.png"));
    EXPECT_FALSE(set.retire(dir / "trace.mat"));  // none there
    EXPECT_FALSE(set.retire(dir / "view.html"));  // no regular file: never removed
    if (set_fails) std::filesystem::remove(trace.temp_path());
    bool failed = false;
    try {
      set.commit();
    } catch (const sim::Error&) {
      failed = true;
    }
    EXPECT_EQ(failed, set_fails);
    EXPECT_EQ(simtest::read_file(dir / "trace.csv"), set_fails ? "earlier" : "new");
    EXPECT_EQ(std::filesystem::exists(dir / "plot.png"), set_fails);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "view.html"));
    EXPECT_TRUE(simtest::hidden_entries(dir.path()).empty());
  }
}

TEST(CsvLine, EveryNumberReadsBackToTheSameDouble) {
  const double specials[] = {0.1, -0.0, 1e-310, 6.283185307179586, -1.2e300, NAN, 1.0 / 3.0};
  for (double v : specials) {
    sim::TraceRow row{};
    row.t = v;
    row.q = {v, -v, v * 3};
    row.error = v;
    char line[sim::kCsvLineMax];
    const int n = sim::format_csv_line(row, line);
    ASSERT_GT(n, 0);
    ASSERT_EQ(line[n - 1], '\n');
    const char* p = line;
    char* end;
    // strtod stops at the first comma, so only the t column is read back.
    const double back = std::strtod(p, &end);
    // A NaN is checked by kind alone, since its text does not carry its payload bits.
    if (std::isnan(v)) {
      EXPECT_TRUE(std::isnan(back));
    } else {
      // Comparing bytes tells -0.0 from 0.0, which == would not.
      EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << line;
    }
    int commas = 0;
    for (int i = 0; i < n; ++i) commas += line[i] == ',';
    EXPECT_EQ(commas, 13);
  }
}

// The line is exactly what printf's "%.17g" gives for each number (the text
// earlier runs wrote): for the values at the edges of the format and for
// doubles of random bits, NaNs, infinities and subnormals among them.
TEST(CsvLine, EachNumberIsWrittenAsPrintfWritesIt) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.1,
                                1e16,
                                1e17,
                                123456789012345678.0,
                                1e-5,
                                1e-4,
                                9.9999999999999995e-5,
                                5e-324,
                                -2.2250738585072014e-308,
                                1.7976931348623157e308,
                                HUGE_VAL,
                                -HUGE_VAL,
                                NAN,
                                -NAN};
  std::mt19937_64 bits(16);
  while (values.size() < 14 * 4000) {
    const uint64_t b = bits();
    double v;
    std::memcpy(&v, &b, sizeof v);
    values.push_back(v);
  }
  for (size_t k = 0; k + 14 <= values.size(); k += 14) {
    const double* v = &values[k];
    const sim::TraceRow row{
        v[0], {v[1], v[2], v[3]}, {v[4], v[5], v[6]}, {v[7], v[8], v[9]}, {v[10], v[11], v[12]},
        v[13]};
    std::string expected;
    for (int i = 0; i < 14; ++i) {
      char number[64];
      std::snprintf(number, sizeof number, "%.17g", v[i]);
      expected += number;
      expected += i < 13 ? ',' : '\n';
    }
    char line[sim::kCsvLineMax];
    const int n = sim::format_csv_line(row, line);
    ASSERT_EQ(std::string(line, static_cast<size_t>(n)), expected);
  }
}

TEST(CsvLine, HeaderNamesEveryColumn) {
  std::string header = sim::kTraceCsvHeader;
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), 13);
  // Searching backwards from position 0 can match only at the very start, so this checks that t is
  // the first column.
  EXPECT_EQ(header.rfind("t,", 0), 0u);
}

}  // namespace
