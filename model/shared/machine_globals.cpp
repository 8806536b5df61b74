// The model-wide values shared by every chart of the machine.
#include "model/shared/machine_globals.h"

uint32_t machine_debug_number = 0;
double chart_time = 0.0;
