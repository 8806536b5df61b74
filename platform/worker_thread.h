// A thread that does part of the main thread's work (writing a file, loading
// a library) while the main thread goes on. Signals are the main thread's
// alone: a stop request, or the wait for a directory's lock, interrupts the
// main thread and never lands in a worker. One body per platform
// (worker_thread_posix.cpp).
#pragma once

#include <functional>
#include <thread>

namespace platform {

// Starts `body` on a new thread that receives no signal.
std::thread start_worker(std::function<void()> body);

}  // namespace platform
