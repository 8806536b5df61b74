// The FMU's GUID: it names the model library's version (its checksums) and
// the FMU's interface (the variable table), so that a description, the
// binaries and a saved state of different builds are told apart.
#pragma once

#include <string>

#include "sim/engine/model_identity.h"

namespace fmu {

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", lower-case hex.
std::string fmu_guid(const sim::ModelIdentity& identity);

}  // namespace fmu
