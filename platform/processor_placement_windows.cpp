// Processor placement on Windows: its scheduler spreads new threads itself.
#include "platform/processor_placement.h"

namespace platform {

int current_processor() { return -1; }

void move_off_processor(long, int) {}

}  // namespace platform
