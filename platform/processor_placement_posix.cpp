// Processor placement on Linux: the affinity mask narrowed by one processor
// (which moves the thread at once), then widened again.
#include "platform/processor_placement.h"

#include <sched.h>
#include <sys/types.h>

namespace platform {

int current_processor() { return ::sched_getcpu(); }

void move_off_processor(long id, int processor) {
  if (processor < 0 || processor >= CPU_SETSIZE) return;
  const pid_t target = static_cast<pid_t>(id);
  cpu_set_t allowed;
  if (::sched_getaffinity(target, sizeof allowed, &allowed) != 0) return;
  if (!CPU_ISSET(processor, &allowed) || CPU_COUNT(&allowed) < 2) return;
  cpu_set_t elsewhere = allowed;
  CPU_CLR(processor, &elsewhere);
  // A placement only: where it cannot be had, the thread runs where it is.
  if (::sched_setaffinity(target, sizeof elsewhere, &elsewhere) == 0)
    (void)::sched_setaffinity(target, sizeof allowed, &allowed);
}

}  // namespace platform
