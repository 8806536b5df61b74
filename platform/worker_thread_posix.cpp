// Worker threads on POSIX systems: created with every signal blocked (a new
// thread takes its creator's mask), so that signals go to the main thread;
// and moved off the creator's processor, so that the two run side by side.
#include "platform/worker_thread.h"

#include <signal.h>

#include "platform/processor_placement.h"

namespace platform {

std::thread start_worker(std::function<void()> body) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  struct MaskBack {
    sigset_t* mask;
    ~MaskBack() { pthread_sigmask(SIG_SETMASK, mask, nullptr); }
  } mask_back{&before};
  const int creator = current_processor();
  return std::thread([creator, body = std::move(body)] {
    move_off_processor(0, creator);
    body();
  });
}

}  // namespace platform
