// The terminal progress bar.
#include "sim/files/progress.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace sim {

namespace {
constexpr auto kQuietPeriod = std::chrono::seconds(1);  // no bar for shorter runs
constexpr auto kRedrawPeriod = std::chrono::milliseconds(100);
constexpr int kBarWidth = 40;
constexpr long kClockEvery = 64;     // samples between clock readings
constexpr double kFixedBelow = 1e9;  // times drawn with three decimals
}  // namespace

ProgressBar::ProgressBar(double start_time, double stop_time)
    : terminal_(::isatty(STDERR_FILENO) == 1), start_(start_time), stop_(stop_time),
      began_(Clock::now()), last_draw_(began_) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::record(const LoopSignals& s) {
  if (!terminal_ || ++calls_ % kClockEvery != 0) return;
  const Clock::time_point now = Clock::now();
  if (now - began_ < kQuietPeriod || now - last_draw_ < kRedrawPeriod) return;
  last_draw_ = now;
  draw(s.t);
}

void ProgressBar::draw(double t) {
  const double span = stop_ - start_;
  double fraction = span > 0 ? (t - start_) / span : 1.0;
  if (!(fraction >= 0)) fraction = 0;
  if (fraction > 1) fraction = 1;
  char line[kBarWidth + 96];
  int n = std::snprintf(line, sizeof line, "\r[");
  const int filled = static_cast<int>(fraction * kBarWidth);
  for (int i = 0; i < kBarWidth; ++i) line[n++] = i < filled ? '#' : '.';
  // Milliseconds while they fit the line; a time as large as 1e300 (a run of
  // few huge steps) in six digits, or its %.3f would have 300.
  const char* format = std::fabs(stop_) < kFixedBelow ? "] %3d%%  t = %.3f of %.3f s"
                                                      : "] %3d%%  t = %.6g of %.6g s";
  n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), format,
                     static_cast<int>(fraction * 100), t, stop_);
  if (n >= static_cast<int>(sizeof line)) n = static_cast<int>(sizeof line) - 1;
  if (::write(STDERR_FILENO, line, static_cast<size_t>(n)) < 0) terminal_ = false;
  shown_ = true;
}

void ProgressBar::finish() {
  if (!shown_) return;
  shown_ = false;
  // Erase the bar's line, leaving the cursor at its start.
  const char clear[] = "\r\033[K";
  if (::write(STDERR_FILENO, clear, sizeof clear - 1) < 0) terminal_ = false;
}

}  // namespace sim
