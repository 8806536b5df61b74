// Model-wide values shared by every chart of the machine.
#pragma once

#include <cstdint>

// The model's name: the machine's name for the tools and the debugger.
constexpr char kMachineName[] = "Varnholt";

// Number the debugger gave the machine at registration; first argument of
// every debugger and coverage operation.
extern uint32_t machine_debug_number;

// The host's simulation time as a chart last read it; passed to every
// debugger notification.
extern double chart_time;
