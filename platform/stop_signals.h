// Signals: those that ask a run to stop (hang-up, interrupt, quit, terminate):
// while the object lives, each calls the given signal-safe function instead of
// ending the process, so that the run can finish its sample and its files.
// One that is ignored when the object is made (the program inherited it
// ignored, as from nohup) stays ignored.
// One body per platform (stop_signals_posix.cpp).
#pragma once

namespace platform {

class StopSignals {
 public:
  // `on_stop` must be safe to call from a signal handler.
  explicit StopSignals(void (*on_stop)());
  ~StopSignals();  // puts the earlier handlers back
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
};

// A write beyond the process's file-size limit fails (EFBIG), to be reported
// and cleaned up like any failed write, rather than ending the process.
void fail_writes_beyond_file_size_limit();

}  // namespace platform
