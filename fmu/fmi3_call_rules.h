// The FMI 3.0 face's table of calls, modes and capabilities.
#pragma once

#include "fmu/call_rules.h"

namespace fmu {

const CallRule& fmi3_rule_of(Call call);

}  // namespace fmu
