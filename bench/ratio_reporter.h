// A display reporter that also gives the ratio of two benchmarks of the same
// run: the figures that matter here are relative (chart 2's call against the
// same step written on Eigen), and a ratio from one binary and one run on a
// loaded machine is much steadier than either time alone.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

struct Ratio {
  std::string numerator;  // benchmark names as reported, e.g. "BM_Pinv"
  std::string denominator;
  std::string passes;  // a benchmark of the two in interleaved passes, with a "ratio" counter
  std::string label;   // what the ratio says
  double target;       // the ratio aimed for (at most)
};

// A time a benchmark is aimed to take at most, reported like a ratio.
struct TimeTarget {
  std::string benchmark;  // as reported, e.g. "BM_WholeRunNoPlot/real_time"
  double seconds;         // at most
  std::string label;
};

// A counter a benchmark reports, aimed to be at most `at_most` (a peak
// memory, say), reported like a time target from the last run.
struct CounterTarget {
  std::string benchmark;  // as reported
  std::string counter;    // e.g. "peak_rss_MiB"
  double at_most;
  std::string unit;  // as printed after the values, e.g. "MiB"
  std::string label;
};

// Forwards everything to the default display reporter (so --benchmark_format
// still holds) and, at the end, writes one line per ratio to standard error:
// the ratio of the medians when the run was repeated (else of the single
// runs), the range of the ratios of repetitions with the same index, and the
// range of the interleaved passes' ratios; then one line per time target: the
// median (else the single run) and the range of the repetitions.
class RatioReporter : public benchmark::BenchmarkReporter {
 public:
  RatioReporter(std::vector<Ratio> ratios, std::vector<TimeTarget> time_targets,
                std::vector<CounterTarget> counter_targets = {});
  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Times {
    double median = 0;  // seconds; 0 when not measured
    double single = 0;
    std::map<long, double> repetitions;      // by repetition index
    std::vector<double> pass_ratios;         // the "ratio" counter of every run
    std::map<std::string, double> counters;  // of the last run
  };
  std::unique_ptr<benchmark::BenchmarkReporter> display_;
  void report_time_target(const TimeTarget& target);
  void report_counter_target(const CounterTarget& target);

  std::vector<Ratio> ratios_;
  std::vector<TimeTarget> time_targets_;
  std::vector<CounterTarget> counter_targets_;
  std::map<std::string, Times> times_;
};

// Initializes Google Benchmark from the command line and runs the selected
// benchmarks with a RatioReporter; the body of a benchmark program's main.
int run_with_ratios(int argc, char** argv, std::vector<Ratio> ratios,
                    std::vector<TimeTarget> time_targets = {},
                    std::vector<CounterTarget> counter_targets = {});

}  // namespace bench
