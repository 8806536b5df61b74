// The stop requests on Windows: the console's Ctrl+C and Ctrl+Break, and its
// window closing, logoff and shutdown, through a console control handler.
// The handler runs on a thread of its own; for a closing console the system
// ends the process when the handler returns, so it waits there a little for
// the run to finish its sample and files. Windows has no file-size limit
// signal. A process started with Ctrl+C ignored (inherited, as nohup's
// SIGHUP is on POSIX systems) is not given that event by the system at all,
// so the user's choice holds with nothing to check here.
#include "platform/stop_signals.h"

#include <windows.h>

#include <atomic>

namespace platform {

namespace {

// The system allows a closing console's handler about five seconds.
constexpr DWORD kCloseGraceMilliseconds = 4000;

std::atomic<void (*)()> g_on_stop{nullptr};

BOOL WINAPI on_control(DWORD event) {
  void (*f)() = g_on_stop.load();
  if (f == nullptr) return FALSE;
  f();
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    Sleep(kCloseGraceMilliseconds);
  return TRUE;
}

}  // namespace

StopSignals::StopSignals(void (*on_stop)()) {
  g_on_stop.store(on_stop);
  SetConsoleCtrlHandler(on_control, TRUE);
}

StopSignals::~StopSignals() {
  SetConsoleCtrlHandler(on_control, FALSE);
  g_on_stop.store(nullptr);
}

void fail_writes_beyond_file_size_limit() {}

}  // namespace platform
