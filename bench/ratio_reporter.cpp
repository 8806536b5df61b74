// Ratios of benchmarks measured in one run.
#include "bench/ratio_reporter.h"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

double seconds_per_unit(benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond:
      return 1e-9;
    case benchmark::kMicrosecond:
      return 1e-6;
    case benchmark::kMillisecond:
      return 1e-3;
    case benchmark::kSecond:
      return 1.0;
  }
  // Reached only by a value outside the four enumerators, which is then taken as seconds.
  return 1.0;
}

// The name without the aggregate's suffix ("BM_Pinv_median" is "BM_Pinv").
std::string family_name(const benchmark::BenchmarkReporter::Run& run) { return run.run_name.str(); }

// A time in the unit that suits it: "241 ns", "1.06 us", "93.1 ms".
std::string readable_time(double seconds) {
  char text[32];
  // The unit is chosen before rounding, so 999.7 ns prints as "1000 ns". Milliseconds are the
  // largest unit: 2.5 s prints as "2500.0 ms".
  if (seconds < 1e-6) {
    std::snprintf(text, sizeof text, "%.0f ns", seconds * 1e9);
  } else if (seconds < 1e-3) {
    std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
  }
  return text;
}

}  // namespace

RatioReporter::RatioReporter(std::vector<Ratio> ratios, std::vector<TimeTarget> time_targets,
                             std::vector<CounterTarget> counter_targets)
    : display_(benchmark::CreateDefaultDisplayReporter()), ratios_(std::move(ratios)),
      time_targets_(std::move(time_targets)), counter_targets_(std::move(counter_targets)) {}

bool RatioReporter::ReportContext(const Context& context) {
  // The wrapped reporter gets this reporter's streams before it prints anything, so both write to
  // the same places. Its return value decides whether the benchmarks go on.
  display_->SetOutputStream(&GetOutputStream());
  display_->SetErrorStream(&GetErrorStream());
  return display_->ReportContext(context);
}

// Called repeatedly as benchmarks finish. Plain runs and their aggregates gather under one name in
// times_, which Finalize reads once all are in.
void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // A failed run leaves nothing in times_, so a benchmark with no successful run has no entry
    // and its lines are left out at the end. The display still gets the run below.
    if (run.error_occurred) continue;
    Times& t = times_[family_name(run)];
    const double seconds = run.GetAdjustedRealTime() * seconds_per_unit(run.time_unit);
    if (run.run_type == Run::RT_Aggregate) {
      // Aggregates other than the median are dropped here, so that none of them is taken for a
      // run's time.
      if (run.aggregate_name == "median") t.median = seconds;
    } else {
      t.single = seconds;
      // Kept by index so that Finalize can pair repetition k of one benchmark with repetition k of
      // another.
      if (run.repetitions > 1) t.repetitions[run.repetition_index] = seconds;
      for (const auto& [name, counter] : run.counters) t.counters[name] = counter.value;
      const auto ratio = run.counters.find("ratio");
      if (ratio != run.counters.end()) t.pass_ratios.push_back(ratio->second.value);
    }
  }
  display_->ReportRuns(runs);
}

void RatioReporter::Finalize() {
  display_->Finalize();
  for (const Ratio& r : ratios_) {
    char text[400];
    const auto passes = times_.find(r.passes);
    // This line needs only the interleaved benchmark, so it appears even when the two separate
    // ones were filtered out.
    if (passes != times_.end() && !passes->second.pass_ratios.empty()) {
      const auto [lo, hi] =
          std::minmax_element(passes->second.pass_ratios.begin(), passes->second.pass_ratios.end());
      // The slowest ratio decides: passes of 0.85-0.93 against a target of 0.90 are "not met".
      std::snprintf(text, sizeof text,
                    "ratio of interleaved passes %s = %.2f-%.2f, target <= %.2f: %s (%s)\n",
                    r.passes.c_str(), *lo, *hi, r.target, *hi <= r.target ? "met" : "not met",
                    r.label.c_str());
      GetErrorStream() << text;
    }
    const auto n = times_.find(r.numerator), d = times_.find(r.denominator);
    if (n == times_.end() || d == times_.end()) continue;  // filtered out or failed
    // A median of 0 means no median was reported, and the last single run stands in.
    const double num = n->second.median > 0 ? n->second.median : n->second.single;
    const double den = d->second.median > 0 ? d->second.median : d->second.single;
    if (num <= 0 || den <= 0) continue;
    const double ratio = num / den;
    std::string range;
    double lo = 0, hi = 0;
    // Repetitions of 240 and 250 ns over 300 and 250 ns give 0.80 and 1.00, printed as 0.80-1.00.
    // An index without a usable partner is passed over.
    for (const auto& [index, seconds] : n->second.repetitions) {
      const auto other = d->second.repetitions.find(index);
      if (other == d->second.repetitions.end() || other->second <= 0) continue;
      const double q = seconds / other->second;
      // Here 0 means no ratio so far, so the first one replaces it instead of losing to it as a
      // minimum.
      lo = lo == 0 ? q : std::min(lo, q);
      hi = std::max(hi, q);
    }
    if (hi > 0) {
      std::snprintf(text, sizeof text, " (repetitions %.2f-%.2f)", lo, hi);
      // Copied out because the same buffer takes the whole line next.
      range = text;
    }
    // The verdict rests on the one ratio of medians or single runs; the range is only shown.
    std::snprintf(text, sizeof text, "ratio %s / %s = %.2f%s, target <= %.2f: %s (%s)\n",
                  r.numerator.c_str(), r.denominator.c_str(), ratio, range.c_str(), r.target,
                  ratio <= r.target ? "met" : "not met", r.label.c_str());
    GetErrorStream() << text;
  }
  for (const TimeTarget& t : time_targets_) report_time_target(t);
  for (const CounterTarget& t : counter_targets_) report_counter_target(t);
}

void RatioReporter::report_counter_target(const CounterTarget& target) {
  const auto found = times_.find(target.benchmark);
  if (found == times_.end()) return;  // filtered out or failed
  const auto counter = found->second.counters.find(target.counter);
  if (counter == found->second.counters.end()) return;
  char text[400];
  // The comparison uses the unrounded counter: 64.04 against 64 prints as 64.0 yet is "not met".
  std::snprintf(text, sizeof text, "%s %s = %.1f %s, target <= %.0f %s: %s (%s)\n",
                target.counter.c_str(), target.benchmark.c_str(), counter->second,
                target.unit.c_str(), target.at_most, target.unit.c_str(),
                counter->second <= target.at_most ? "met" : "not met", target.label.c_str());
  GetErrorStream() << text;
}

void RatioReporter::report_time_target(const TimeTarget& target) {
  const auto found = times_.find(target.benchmark);
  if (found == times_.end()) return;  // filtered out or failed
  const Times& t = found->second;
  const double seconds = t.median > 0 ? t.median : t.single;
  if (seconds <= 0) return;
  std::string range;
  if (!t.repetitions.empty()) {
    // The map is ordered by repetition index, so the comparison must look at the times; the
    // default one would yield the first and last repetitions.
    const auto [lo, hi] =
        std::minmax_element(t.repetitions.begin(), t.repetitions.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; });
    range = " (repetitions " + readable_time(lo->second) + " to " + readable_time(hi->second) + ")";
  }
  char text[400];
  std::snprintf(text, sizeof text, "time %s = %s%s, target <= %s: %s (%s)\n",
                target.benchmark.c_str(), readable_time(seconds).c_str(), range.c_str(),
                readable_time(target.seconds).c_str(),
                seconds <= target.seconds ? "met" : "not met", target.label.c_str());
  GetErrorStream() << text;
}

int run_with_ratios(int argc, char** argv, std::vector<Ratio> ratios,
                    std::vector<TimeTarget> time_targets,
                    std::vector<CounterTarget> counter_targets) {
  // Initialize takes the flags it knows out of argv; whatever is left over ends the program with
  // status 1 before any benchmark runs.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Built after Initialize, because its constructor creates the default display reporter, which
  // depends on the parsed format flag.
  RatioReporter reporter(std::move(ratios), std::move(time_targets), std::move(counter_targets));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // A missed target shows only in the printed lines; the exit status stays 0.
  return 0;
}

}  // namespace bench
