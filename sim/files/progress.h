// A progress bar on stderr, drawn only when stderr is a terminal and only once
// the run has lasted more than a second; nothing otherwise.
#pragma once

#include <chrono>

#include "sim/engine/simulation.h"

namespace sim {

class ProgressBar : public SampleSink {
 public:
  ProgressBar(double start_time, double stop_time);
  ~ProgressBar();                              // clears the bar
  void record(const LoopSignals& s) override;  // allocates nothing
  void finish();

 private:
  void draw(double t);
  using Clock = std::chrono::steady_clock;
  bool terminal_;
  double start_, stop_;
  Clock::time_point began_, last_draw_;
  bool shown_ = false;
  long calls_ = 0;
};

}  // namespace sim
