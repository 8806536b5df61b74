// The stop signals on POSIX systems (SIGHUP, SIGINT, SIGQUIT, SIGTERM), and
// SIGXFSZ ignored. A stop signal that the program was started with ignored
// (nohup's SIGHUP, a shell's SIGINT for a background job) was the user's
// choice: it stays ignored.
#include "platform/stop_signals.h"

#include <signal.h>

#include <atomic>

namespace platform {

namespace {

constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr int kCount = sizeof kStopSignals / sizeof kStopSignals[0];

std::atomic<void (*)()> g_on_stop{nullptr};
struct sigaction g_previous[kCount];

void on_signal(int) {
  if (void (*f)() = g_on_stop.load()) f();
}

}  // namespace

StopSignals::StopSignals(void (*on_stop)()) {
  g_on_stop.store(on_stop);
  struct sigaction action {};
  action.sa_handler = on_signal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kCount; ++i) {
    sigaction(kStopSignals[i], nullptr, &g_previous[i]);
    if (g_previous[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &action, nullptr);
  }
}

// An ignored signal's disposition is put back as it was: still ignored.
StopSignals::~StopSignals() {
  for (int i = 0; i < kCount; ++i) sigaction(kStopSignals[i], &g_previous[i], nullptr);
  g_on_stop.store(nullptr);
}

void fail_writes_beyond_file_size_limit() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace platform
