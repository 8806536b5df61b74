// The two simulation-mode tests shared by the frame, the machine and the charts.
#pragma once

#include "host/runtime/simblock.h"

// Code is being generated: simulation mode 2 with code-generation kind 1, 3 or 4.
bool block_generates_code(SimBlock* block);
// The block runs in external mode (simulation mode 3).
bool block_in_external_mode(SimBlock* block);
