// Where a helper thread or child process runs. A new thread or child starts
// on its creator's processor, and Linux may leave it there for tens of
// milliseconds while other processors idle: work meant to overlap the main
// thread's would take turns with it instead. One body per platform
// (processor_placement_posix.cpp).
#pragma once

namespace platform {

// The processor the calling thread runs on now (-1 when unknown).
int current_processor();

// Moves the thread or process `id` (0: the calling thread) off `processor`
// onto another this process may use, when there is one; from there it may
// run anywhere again (it is not kept away).
void move_off_processor(long id, int processor);

}  // namespace platform
