// Worker threads on Windows, where console events come on a thread of their
// own and no thread needs to be kept from them.
#include "platform/worker_thread.h"

namespace platform {

std::thread start_worker(std::function<void()> body) { return std::thread(std::move(body)); }

}  // namespace platform
